#pragma once

#include <QString>

#include <span>

// The two tables the desk shows one entry a day from, in showing order.
namespace QuoteBook {

struct Quote
{
    const char *text; // UTF-8, no quotation marks
    const char *author;
};
std::span<const Quote> quotes();

} // namespace QuoteBook

namespace WordBook {

struct Word
{
    const char *word;
    const char *kind; // "noun" or "adjective"
    const char *meaning;
};
std::span<const Word> words();

} // namespace WordBook
