/*
 * Reads a product version out of an ELF64 executable without running it. It loads the header, the
 * section header table and the section-name table. It then looks for the section named
 * ".tavo_version" and reads eight 16-bit words from it: the first four must equal kMarker, and the
 * last four are the version. Any failed check or short read gives all zeros.
 */
#include "platform/VersionRecord.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace tavo {

namespace {

constexpr std::uint16_t kMarker[4] = {0x5441, 0x564F, 0x5652, 0x0001};

bool ReadAt(std::ifstream& f, std::uint64_t offset, void* out, std::size_t size)
{
    f.seekg(static_cast<std::streamoff>(offset));
    f.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    // True only when exactly `size` bytes arrived; a read past the end of the file comes up short.
    return static_cast<std::size_t>(f.gcount()) == size;
}

} // namespace

ProductVersion ReadVersionRecord(const std::string& path)
{
    ProductVersion none{0, 0, 0, 0};
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return none;
    Elf64_Ehdr eh{};
    // Besides the ELF magic and the 64-bit class, this checks the section header size and the
    // name-table index, and caps the section count at 4096 so the vector below stays bounded.
    if (!ReadAt(f, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shstrndx >= eh.e_shnum || eh.e_shnum > 4096)
        return none;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!ReadAt(f, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return none;
    const Elf64_Shdr& strtab = sections[eh.e_shstrndx];
    // Caps the name table at 1 MiB before allocating a buffer for it.
    if (strtab.sh_size > (1u << 20))
        return none;
    // The extra zero byte lets strcmp stop inside the buffer even when the last name is
    // unterminated.
    std::vector<char> names(strtab.sh_size + 1, '\0');
    if (!ReadAt(f, strtab.sh_offset, names.data(), strtab.sh_size))
        return none;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= strtab.sh_size || std::strcmp(&names[s.sh_name], ".tavo_version") != 0)
            continue;
        std::uint16_t record[8];
        // Only the first section with the right name is examined; if that one is too short or
        // unreadable, the search ends without trying others. The words are compared and returned
        // in host byte order.
        if (s.sh_size < sizeof record || !ReadAt(f, s.sh_offset, record, sizeof record))
            return none;
        if (std::memcmp(record, kMarker, sizeof kMarker) != 0)
            return none;
        return {record[4], record[5], record[6], record[7]};
    }
    return none;
}

std::string FormatVersion(const ProductVersion& v)
{
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

} // namespace tavo
