/*
 * Reads the start of a shared object and tells from its ELF program headers whether its segments
 * are all on disk. check() does the reading through BoundedFile and turns a failure into text.
 * damage() works on the bytes alone, going from the file's identity to the header table and then
 * to the segments. Both stop at the first problem and describe it; an empty string means none was
 * found.
 */
#include "Platform/ModuleFile.h"

#include "Core/Files/BoundedFile.h"

#include <cstring>
#include <elf.h>
#include <link.h>

QString ModuleFile::damage(const QByteArray &start, qint64 fileSize)
{
    ElfW(Ehdr) header;
    // The size is tested first, so neither this compare nor the copy below reads past a short
    // buffer.
    if (start.size() < qsizetype(sizeof header) || std::memcmp(start.data(), ELFMAG, SELFMAG) != 0)
        return QStringLiteral("not an ELF file");
    std::memcpy(&header, start.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_phentsize != sizeof(ElfW(Phdr)))
        return QStringLiteral("not a module of this machine");
    const quint64 tableEnd = quint64(header.e_phoff) + quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    // The offset is also compared alone, since a huge one could wrap tableEnd to a small number. A
    // table outside the bytes read is refused even if the file is longer.
    if (header.e_phnum == 0 || header.e_phoff > quint64(start.size())
        || tableEnd > quint64(start.size()))
        return QStringLiteral("program headers missing or past the end");
    // With a file of 1000 bytes, a segment at offset 900 with 200 bytes has only 100 left, so it
    // is reported as ending at byte 1100 of 1000.
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, start.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_filesz == 0)
            continue;
        // Written so that no sum can wrap.
        if (segment.p_offset > quint64(fileSize)
            || segment.p_filesz > quint64(fileSize) - segment.p_offset)
            return QStringLiteral("cut short: a segment ends at byte %1 of %2")
                .arg(quint64(segment.p_offset) + quint64(segment.p_filesz))
                .arg(fileSize);
    }
    return {};
}

QString ModuleFile::check(const QString &path)
{
    const BoundedFile::StartRead read = BoundedFile::readStart(path, HeaderBytes);
    if (const auto *failure = std::get_if<BoundedFile::Failure>(&read)) {
        switch (failure->problem) {
        case BoundedFile::Problem::Missing:
            return QStringLiteral("missing");
        case BoundedFile::Problem::NotARegularFile:
            return QStringLiteral("not a regular file");
        default:
            return failure->errorText();
        }
    }
    const auto &start = std::get<BoundedFile::Start>(read);
    return damage(start.bytes, start.fileSize);
}
