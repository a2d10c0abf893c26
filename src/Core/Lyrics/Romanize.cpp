/*
 * Spells Devanagari, Gurmukhi and Gujarati words in plain Latin letters. latinPieces walks the
 * pieces, gathers consecutive characters of those scripts into a run that may cross piece borders,
 * and passes each run to spell as one word. spell groups the run into syllables, decides which
 * consonants keep their unwritten "a", then writes each syllable out. The lookup tables are built
 * once and not changed afterwards. isUrdu stands apart and only tests for certain letters.
 */
#include "Core/Lyrics/Romanize.h"

#include <array>

namespace {

// The three blocks place matching letters at the same offset, U+0915, U+0A15 and U+0A95 all being
// "k", so one set of tables serves them all.
constexpr std::array<char32_t, 3> s_blocks = {0x0900, 0x0A00, 0x0A80};

struct Vowel
{
    const char *inside;
    // Used in the word's last syllable, and for "aa" also once an earlier vowel has been written.
    const char *last;
};

// Indexed by offset in the block; a null pointer or empty optional means the offset is not of that
// kind. vowels holds letters that stand alone, signs those that attach to a consonant.
struct Tables
{
    std::array<const char *, 128> consonants{};
    std::array<std::optional<Vowel>, 128> vowels{};
    std::array<std::optional<Vowel>, 128> signs{};
};

const Tables &tables()
{
    static const Tables s_tables = [] {
        Tables t;
        const auto fill = [&](int from, std::initializer_list<const char *> forms) {
            for (const char *form : forms)
                t.consonants[size_t(from++)] = form;
        };
        fill(0x15, {"k", "kh", "g", "gh", "n"});
        fill(0x1A, {"ch", "chh", "j", "jh", "n"});
        fill(0x1F, {"t", "th", "d", "dh", "n"});
        fill(0x24, {"t", "th", "d", "dh", "n", "n"});
        fill(0x2A, {"p", "ph", "b", "bh", "m"});
        fill(0x2F, {"y", "r", "r", "l", "l", "l"});
        fill(0x35, {"v", "sh", "sh", "s", "h"});
        fill(0x58, {"q", "kh", "gh", "z", "d", "dh", "f", "y"});
        fill(0x75, {"y"});

        struct Row
        {
            std::initializer_list<int> letters;
            std::initializer_list<int> signs;
            Vowel vowel;
        };
        const Row rows[] = {
            {{0x05}, {}, {"a", "a"}},
            {{0x06}, {0x3E}, {"aa", "a"}},
            {{0x07}, {0x3F}, {"i", "i"}},
            {{0x08}, {0x40}, {"ee", "i"}},
            {{0x09}, {0x41}, {"u", "u"}},
            {{0x0A}, {0x42}, {"oo", "u"}},
            {{0x0B, 0x60}, {0x43, 0x44}, {"ri", "ri"}},
            {{0x0C, 0x61}, {0x62, 0x63}, {"li", "li"}},
            {{0x0D, 0x0E, 0x0F}, {0x45, 0x46, 0x47}, {"e", "e"}},
            {{0x10}, {0x48}, {"ai", "ai"}},
            {{0x11, 0x12, 0x13}, {0x49, 0x4A, 0x4B}, {"o", "o"}},
            {{0x14}, {0x4C}, {"au", "au"}},
        };
        for (const Row &row : rows) {
            for (const int letter : row.letters)
                t.vowels[size_t(letter)] = row.vowel;
            for (const int sign : row.signs)
                t.signs[size_t(sign)] = row.vowel;
        }
        return t;
    }();
    return s_tables;
}

// Works on the Latin spelling, so a consonant followed by a separate nukta reads like the
// single-letter form: 0x15 then 0x3C gives "q", as 0x58 does. Spellings not listed come back
// unchanged.
QString withNukta(const QString &consonant)
{
    static const std::array<std::pair<const char *, const char *>, 5> s_nukta = {{
        {"k", "q"},
        {"g", "gh"},
        {"j", "z"},
        {"ph", "f"},
        {"s", "sh"},
    }};
    for (const auto &[plain, marked] : s_nukta) {
        if (consonant == QLatin1String(plain))
            return QString::fromLatin1(marked);
    }
    return consonant;
}

// Offset 1 to 127 inside one of the three blocks, or 0 outside them.
int offsetOf(char32_t c)
{
    for (const char32_t start : s_blocks) {
        if (c > start && c <= start + 127)
            return int(c - start);
    }
    return 0;
}

struct Scalar
{
    char32_t value;
    qsizetype piece;
};

// One consonant with its vowel, or a vowel or digit standing alone.
struct Syllable
{
    std::optional<QString> consonant;
    std::optional<Vowel> vowel;
    bool dead = false;
    bool nasal = false;
    bool doubled = false;
    QString tail;
    qsizetype piece = 0;
};

// A consonant with neither a written vowel nor a cancelled one; spell must decide whether its
// inherent "a" is heard.
bool isCandidate(const Syllable &s)
{
    return s.consonant && !s.vowel && !s.dead;
}

// Spells one run of block scalars, writing each syllable into its piece.
void spell(const QList<Scalar> &run, QList<QString> &out)
{
    const Tables &t = tables();
    QList<Syllable> syllables;
    bool pendingDouble = false;
    for (const Scalar &scalar : run) {
        const int offset = offsetOf(scalar.value);
        if (offset == 0)
            continue;
        const size_t o = size_t(offset);
        Syllable *last = syllables.isEmpty() ? nullptr : &syllables.last();
        if (t.consonants[o]) {
            Syllable s;
            s.consonant = QString::fromLatin1(t.consonants[o]);
            s.doubled = pendingDouble;
            s.piece = scalar.piece;
            syllables.append(s);
            pendingDouble = false;
        } else if (offset == 0x3C && last && last->consonant) {
            last->consonant = withNukta(*last->consonant);
        } else if (t.signs[o]) {
            if (last && isCandidate(*last)) {
                last->vowel = t.signs[o];
            } else {
                Syllable s;
                s.vowel = t.signs[o];
                s.piece = scalar.piece;
                syllables.append(s);
            }
        } else if (t.vowels[o]) {
            Syllable s;
            s.vowel = t.vowels[o];
            s.piece = scalar.piece;
            syllables.append(s);
        } else if (offset == 0x4D) {
            if (last)
                last->dead = true;
        } else if (offset == 0x01 || offset == 0x02 || offset == 0x70) {
            if (last)
                last->nasal = true;
        } else if (offset == 0x71) {
            // Held for the next consonant, whose first letter is then written twice: "k" becomes
            // "kk", "kh" becomes "kkh".
            pendingDouble = true;
        } else if (offset == 0x50) {
            Syllable s;
            s.vowel = Vowel{"om", "om"};
            s.piece = scalar.piece;
            syllables.append(s);
        } else if (offset == 0x03) {
            if (last)
                last->tail += u'h';
        } else if (offset >= 0x66 && offset <= 0x6F) {
            static const char *const s_digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
            Syllable s;
            s.vowel = Vowel{s_digits[offset - 0x66], s_digits[offset - 0x66]};
            s.piece = scalar.piece;
            syllables.append(s);
        }
    }

    // The inherent "a", decided from the end of the word backwards.
    const qsizetype n = syllables.size();
    QList<bool> keepsA(n, false);
    // Runs backwards because the last rule needs the decision for the following syllable. For k,
    // m, l the final "l" drops its "a", so "m" keeps its own: "kamal". With a long vowel on the
    // "l", "m" loses it: "kamla". The order of the tests also keeps i - 1 and i + 1 in range.
    for (qsizetype i = n - 1; i >= 0; --i) {
        const Syllable &s = syllables.at(i);
        if (!isCandidate(s))
            continue;
        bool keep = true;
        if (s.nasal)
            keep = true;
        else if (i == n - 1)
            keep = n == 1;
        else if (i == 0)
            keep = true;
        else if (syllables.at(i - 1).dead)
            keep = true;
        else if (!syllables.at(i + 1).consonant)
            keep = true;
        else
            keep = !(syllables.at(i + 1).vowel || keepsA.at(i + 1));
        keepsA[i] = keep;
    }

    // "aa" inside a word is written in full only while no vowel precedes it: "pyaar", but
    // "deewana".
    bool vowelWritten = false;
    for (qsizetype i = 0; i < n; ++i) {
        const Syllable &s = syllables.at(i);
        QString &text = out[s.piece];
        if (s.consonant) {
            const QString form = (i > 0 && *s.consonant == u"v") ? QStringLiteral("w")
                                                                 : *s.consonant;
            if (s.doubled)
                text += form.front();
            text += form;
        }
        // A lone vowel is not treated as final, so a single "aa" keeps its long spelling.
        const bool final = i == n - 1 && (s.consonant || n >= 2);
        if (s.vowel) {
            const QLatin1String inside(s.vowel->inside);
            // A bare "e" after a vowel sound gets a glide: "ga" and "e" give "gaye".
            if (!s.consonant && i > 0 && !syllables.at(i - 1).dead && inside == "e")
                text += u'y';
            // A nasal final "e" is written "ei", which gives "mein" and keeps it apart from
            // "main".
            if (final)
                text += (s.nasal && inside == "e") ? QLatin1String("ei")
                                                   : QLatin1String(s.vowel->last);
            else
                text += (vowelWritten && inside == "aa") ? QLatin1String(s.vowel->last) : inside;
            vowelWritten = true;
        } else if (keepsA.at(i)) {
            text += u'a';
            vowelWritten = true;
        }
        if (s.nasal) {
            const QString next = i + 1 < n ? syllables.at(i + 1).consonant.value_or(QString())
                                           : QString();
            // Before p, b or m the nasal is written "m", as in "mumbai".
            const bool labial = next.startsWith(u'p') || next.startsWith(u'b')
                                || next.startsWith(u'm');
            text += labial ? u'm' : u'n';
        }
        text += s.tail;
    }
}

} // namespace

namespace Romanize {

std::optional<QList<QString>> latinPieces(const QList<QString> &pieces)
{
    bool any = false;
    for (const QString &piece : pieces) {
        for (const char32_t c : piece.toUcs4()) {
            if (offsetOf(c) != 0) {
                any = true;
                break;
            }
        }
        if (any)
            break;
    }
    if (!any)
        return std::nullopt;

    QList<QString> out(pieces.size());
    QList<Scalar> run;
    // The run is carried over piece borders. Pieces holding "di" and "l" come out as "di" and "l";
    // spelled by itself, the second would be a whole word and read "la".
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        for (const char32_t c : pieces.at(p).toUcs4()) {
            if (offsetOf(c) != 0) {
                run.append({c, p});
            } else if ((c == 0x200C || c == 0x200D) && !run.isEmpty()) {
                // Zero-width joiners after a letter are dropped and do not end the word.
                continue;
            } else {
                // The finished word has to be written before this character, or the two would
                // change places.
                spell(run, out);
                run.clear();
                out[p] += QString::fromUcs4(&c, 1);
            }
        }
    }
    // Text ending in one of these scripts leaves its last word in the run; an empty run writes
    // nothing.
    spell(run, out);
    return out;
}

std::optional<QString> latin(QStringView text)
{
    const auto spelled = latinPieces({text.toString()});
    if (!spelled)
        return std::nullopt;
    return spelled->first();
}

bool isUrdu(QStringView text)
{
    // The tested letters all lie in the BMP, so looking at single UTF-16 units is enough.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x0679:
        case 0x0688:
        case 0x0691:
        case 0x06BA:
        case 0x06BE:
        case 0x06C1:
        case 0x06D2:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace Romanize
