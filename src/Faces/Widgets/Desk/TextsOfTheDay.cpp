/*
 * Holds the quotations and the words as two constant tables and hands each out as a read-only
 * span. The tables are built at compile time and live as long as the program, so spans, rows and
 * the character pointers in them can be kept without copying, and nothing has to be loaded first.
 * The widgets take the length from the span and pick a row by its index for the day. A row's
 * position therefore matters: inserting, removing or moving rows changes which entry a day shows.
 */
#include "Faces/Widgets/Desk/TextsOfTheDay.h"

namespace QuoteBook {

// Old proverbs and lines long in the public domain, and a few of our own.
static constexpr Quote s_quotes[] = {
    {"Well begun is half done.", "Aristotle"},
    {"Lost time is never found again.", "Benjamin Franklin"},
    {"Little strokes fell great oaks.", "Benjamin Franklin"},
    {"Well done is better than well said.", "Benjamin Franklin"},
    {"Adopt the pace of nature: her secret is patience.", "Ralph Waldo Emerson"},
    {"Our life is frittered away by detail. Simplify, simplify.", "Henry David Thoreau"},
    {"Slow and steady wins the race.", "Aesop"},
    {"No act of kindness, however small, is ever wasted.", "Aesop"},
    {"The journey of a thousand miles begins with one step.", "Laozi"},
    {"Fall seven times, stand up eight.", "Japanese proverb"},
    {"Many hands make light work.", "English proverb"},
    {"Rome was not built in a day.", "English proverb"},
    {"A smooth sea never made a skilled sailor.", "English proverb"},
    {"Small steps every day add up to long roads.", "Velmarch"},
    {"He who rests grows rusty.", "German proverb"},
    {"Where there is a will, there is a way.", "English proverb"},
    {"Even the longest day has its end.", "Irish proverb"},
    {"Do the next small thing, then the one after it.", "Velmarch"},
    {"Look up from the screen now and then; the sky is free.", "Velmarch"},
    {"One thing at a time, and that done well.", "English proverb"},
    {"Drop by drop, the ocean is filled.", "Indian proverb"},
    {"A short rest is better than a long regret.", "Velmarch"},
    {"Tomorrow is a new day with no mistakes in it yet.", "Velmarch"},
};

// The span takes its length from the array, so a new row needs no count changed elsewhere. With
// the present 23 rows the valid indexes are 0 to 22. The card adds the quotation marks and the
// dash before the author itself, so rows must not carry them.
std::span<const Quote> quotes()
{
    return s_quotes;
}

} // namespace QuoteBook

namespace WordBook {

// Each row is word, kind, meaning, in the order of the struct's fields; all three are plain
// strings, so the compiler will not notice a swap. The kind is drawn as it stands under the word.
// Keep meanings short: the widget gives them two lines, or four on a tall card, at a size that
// does not shrink, and cuts the rest.
static constexpr Word s_words[] = {
    {"Apricity", "noun", "The warmth of the sun in winter."},
    {"Petrichor", "noun", "The smell of rain on dry ground."},
    {"Halcyon", "adjective", "Calm, peaceful and happy."},
    {"Ephemeral", "adjective", "Lasting for a very short time."},
    {"Serendipity", "noun", "Finding good things by happy chance."},
    {"Mellifluous", "adjective", "Sweet and smooth to hear."},
    {"Quiescent", "adjective", "Quiet, still and at rest."},
    {"Ineffable", "adjective", "Too great to be put into words."},
    {"Equanimity", "noun", "Calmness of mind under strain."},
    {"Effervescent", "adjective", "Bubbly, lively and full of high spirits."},
    {"Penumbra", "noun", "The partly shaded edge of a shadow."},
    {"Nocturne", "noun", "A dreamy piece of music for the night."},
    {"Somnolent", "adjective", "Sleepy, or causing sleep."},
    {"Lambent", "adjective", "Softly glowing or flickering."},
    {"Crepuscular", "adjective", "Of twilight, or active at dusk."},
    {"Gloaming", "noun", "The soft light of evening twilight."},
    {"Liminal", "adjective", "At a threshold, between two states."},
    {"Solace", "noun", "Comfort in a time of sorrow."},
    {"Reverie", "noun", "A pleasant daydream."},
    {"Zenith", "noun", "The highest point of something."},
    {"Aplomb", "noun", "Calm self-assurance under pressure."},
    {"Ebullient", "adjective", "Cheerful and full of energy."},
    {"Diaphanous", "adjective", "Light, delicate and see-through."},
    {"Susurrus", "noun", "A soft whispering or rustling sound."},
    {"Vestige", "noun", "A trace of something now gone."},
    {"Wanderlust", "noun", "A strong wish to travel."},
    {"Respite", "noun", "A short rest from something hard."},
    {"Pensive", "adjective", "Deep in quiet, serious thought."},
    {"Alacrity", "noun", "Brisk and cheerful readiness."},
    {"Sanguine", "adjective", "Hopeful, even in a hard moment."},
    {"Verdant", "adjective", "Green with growing plants."},
    {"Cynosure", "noun", "Someone or something all eyes turn to."},
    {"Laconic", "adjective", "Using very few words."},
    {"Luminous", "adjective", "Full of light; bright and shining."},
    {"Tranquil", "adjective", "Free from noise or worry."},
    {"Sonorous", "adjective", "Deep, full and rich in sound."},
    {"Lucid", "adjective", "Clear and easy to understand."},
    {"Eloquent", "adjective", "Fluent and moving in speech."},
    {"Nadir", "noun", "The lowest point of something."},
    {"Panacea", "noun", "A cure for every ill."},
};

// The 40 rows give valid indexes 0 to 39. The span does not check an index, so callers must stay
// below its size, as the word widget does by passing that size along when it asks for the day's
// index.
std::span<const Word> words()
{
    return s_words;
}

} // namespace WordBook
