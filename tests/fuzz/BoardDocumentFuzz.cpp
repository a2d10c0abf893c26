// libFuzzer target: the lenient board reader must never crash, every board it gives back
// must keep the grid's rules, and what it gives back must encode and read back unchanged.
#include "Core/Boards/BoardDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

static void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int column = input.ConsumeIntegral<int>();
    const int row = input.ConsumeIntegral<int>();
    const bool resize = input.ConsumeBool();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const QString stored = QString::fromUtf8(text.data(), qsizetype(text.size()));

    const std::optional<BoardDocument> read = BoardDocument::read(stored);
    if (read) {
        for (const WidgetBoard &board : read->boards)
            require(WidgetBoard::kept(board.widgets) == board.widgets, "read board keeps the rules");
        const std::optional<QString> again = read->json();
        require(again.has_value(), "a read document encodes");
        require(BoardDocument::read(*again) == read, "encoded document reads back unchanged");
    }

    // An edit of whatever is stored leaves a board that keeps the rules, or stores nothing.
    const std::optional<QString> edited
        = BoardDocument::edited(stored, Face::Board1, [&](WidgetBoard &board) {
              if (board.widgets.isEmpty())
                  return;
              const QUuid id = board.widgets.first().id;
              if (resize) {
                  if (const std::optional<GridRect> spot = board.spot(id, WidgetSize::Large))
                      board.widgets.first().rect = *spot;
              } else {
                  board.move(id, column, row);
              }
          });
    if (edited) {
        const std::optional<BoardDocument> after = BoardDocument::read(*edited);
        require(after.has_value(), "an edit stores a readable document");
        for (const WidgetBoard &board : after->boards)
            require(WidgetBoard::kept(board.widgets) == board.widgets,
                    "edited board keeps the rules");
    }
    BoardDocument::isNewer(stored);
    return 0;
}
