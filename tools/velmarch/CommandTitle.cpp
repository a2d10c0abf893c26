/*
 * Turns a command line into a short title: it skips wrapper programs, lets a script or inline code
 * stand in for its interpreter, then joins the name with the plain words behind it. Inline code is
 * split into words and goes through the same steps again, so wrappers inside it are skipped as
 * well.
 */
#include "velmarch/CommandTitle.h"

#include "Shared/CommandWords.h"

#include <string_view>
#include <vector>

static constexpr std::size_t s_maxWords = 3;

// Trailing slashes go first, so "/opt/app/" gives "app"; a path of slashes alone stays "/".
static std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

static bool isPlainWord(std::string_view word)
{
    // Shell operators from code given to "sh -c" end the title too.
    return !word.empty() && !word.starts_with('-') && !word.starts_with('.')
           && word.find_first_of("/=&|;<>()$`") == std::string_view::npos;
}

// Quotes mean nothing here: a quoted phrase is split like other text.
static std::vector<std::string> splitOnSpaces(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

static std::string join(std::string_view head, std::span<const std::string> rest)
{
    // The head counts as the first word and is taken unchecked, so at most two more follow. From
    // "make all && ./run" the title is "make all".
    std::string title(head);
    std::size_t count = 1;
    for (const std::string &word : rest) {
        if (count == s_maxWords || !isPlainWord(word))
            break;
        title += ' ';
        title += word;
        ++count;
    }
    return title;
}

std::string commandTitle(std::span<const std::string> words)
{
    if (words.empty())
        return {};
    std::size_t at = 0;
    while (at < words.size() && CommandWords::isWrapper(lastComponent(words[at]))) {
        const std::string_view wrapper = lastComponent(words[at]);
        ++at;
        // An option with a separate value moves two words on, which can step past the end, hence
        // the >= below.
        while (at < words.size() && words[at].starts_with('-'))
            at += CommandWords::takesValue(wrapper, words[at]) ? 2 : 1;
    }
    if (at >= words.size())
        return std::string(lastComponent(words.front()));

    const std::string_view first = lastComponent(words[at]);
    const std::span<const std::string> rest = words.subspan(at + 1);
    if (CommandWords::isInterpreter(first)) {
        // The script or the code given names the work better than the interpreter.
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const std::string &word = rest[i];
            if (word == "-c" || word == "-m" || word == "-e") {
                if (i + 1 == rest.size())
                    break;
                const std::vector<std::string> code = splitOnSpaces(rest[i + 1]);
                if (code.empty())
                    break;
                return commandTitle(code);
            }
            if (!word.starts_with('-'))
                return join(lastComponent(word), rest.subspan(i + 1));
        }
    }
    // An interpreter gets here only with no words or with an option first, so its title is its
    // bare name.
    return join(first, rest);
}
