// windows_pe.cpp - see windows_pe.h. Only the parts of the format that the tests read.
#include "windows_pe.h"

#include <algorithm>

#include "test_support.h"

namespace win {
namespace {

// A bounds-checked little-endian reader over a vector it only refers to, so the vector must
// outlive it. A read past the end returns 0 and clears ok for good. Callers can therefore keep
// reading and check ok once at the end.
struct Bytes {
    const std::vector<uint8_t> &b;
    bool ok = true;

    uint32_t U16(size_t at)
    {
        if (at + 2 > b.size()) return Bad();
        // For example, the bytes 0x34 then 0x12 give 0x1234.
        return uint32_t(b[at] | b[at + 1] << 8);
    }
    uint32_t U32(size_t at)
    {
        if (at + 4 > b.size()) return Bad();
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    }
    uint32_t Bad()
    {
        ok = false;
        return 0;
    }
};

// UTF-16 (the BMP is enough here) to UTF-8.
std::string Utf8(Bytes &in, size_t at, size_t units)
{
    std::string out;
    // Each UTF-16 unit is encoded on its own. For example, 0xE9 is below 0x800 and becomes 0xC3
    // 0xA9.
    for (size_t i = 0; i < units; i++) {
        const uint32_t c = in.U16(at + 2 * i);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | c >> 6);
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xe0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// address is the section's RVA, and size is the larger of its virtual and raw sizes. offset is
// where its raw data starts in the file.
struct Section {
    uint32_t address, size, offset;
};

// The resource tree: type, then name, then language; only the first language is kept.
void ReadTree(Bytes &in, const std::vector<Section> &sections, size_t root, size_t dir, int level,
              Resource current, std::vector<Resource> *out)
{
    // A directory is a 16-byte header whose last two words count the named and the numbered
    // entries. Its 8-byte entries follow from byte 16.
    const uint32_t count = in.U16(dir + 12) + in.U16(dir + 14);
    for (uint32_t i = 0; i < count && in.ok; i++) {
        const size_t entry = dir + 16 + 8 * i;
        const uint32_t name = in.U32(entry), target = in.U32(entry + 4);
        Resource r = current;
        if (level == 0) r.type = name;
        // At the name level, a set high bit makes the low bits an offset from the root to a UTF-16
        // string preceded by its length in units. Otherwise the value is the numeric id.
        if (level == 1 && (name & 0x80000000u)) {
            const size_t at = root + (name & 0x7fffffffu);
            r.name = Utf8(in, at + 2, in.U16(at));
        } else if (level == 1) {
            r.id = name;
        }
        // A set high bit points to a subdirectory, relative to the root. Otherwise the target is a
        // data entry whose first two dwords are the data's RVA and size.
        if (target & 0x80000000u) {
            ReadTree(in, sections, root, root + (target & 0x7fffffffu), level + 1, r, out);
        } else {
            const size_t data = root + target;
            const uint32_t rva = in.U32(data), size = in.U32(data + 4);
            for (const Section &s : sections) {
                // The RVA is mapped to a file offset through the section that holds all of the
                // data. For example, RVA 0x5010 in a section at 0x5000 with offset 0x3000 gives
                // 0x3010.
                if (rva >= s.address && rva + size <= s.address + s.size) {
                    const size_t from = s.offset + (rva - s.address);
                    // Data that would run past the file is dropped without clearing ok.
                    if (from + size > in.b.size()) break;
                    r.data.assign(in.b.begin() + long(from), in.b.begin() + long(from + size));
                    out->push_back(r);
                }
            }
        }
        if (level == 2) break; // the first language
    }
}

} // namespace

PeFile ReadPe(const std::string &path)
{
    PeFile pe;
    const std::vector<uint8_t> file = test::ReadFileBytes(path);
    Bytes in{file};
    // The DOS header's pointer to the PE header sits at 0x3c. It is read before the size check,
    // but on a short file Bytes just returns 0. The size check in the next condition comes first
    // so that file[0] and file[1] are never indexed out of range.
    const size_t header = in.U32(0x3c);
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z' || in.U32(header) != 0x4550) {
        pe.error = path + " is not a PE file";
        return pe;
    }
    // The 4-byte PE signature is followed by the 20-byte COFF header, and the optional header
    // follows that.
    const size_t coff = header + 4, optional = coff + 20;
    const uint32_t sectionCount = in.U16(coff + 2), optionalSize = in.U16(coff + 16);
    // 0x20b is the PE32+ magic. The offsets below hold only for that layout.
    if (in.U16(optional) != 0x20b) {
        pe.error = path + " is not a 64-bit (PE32+) program";
        return pe;
    }
    pe.subsystem = int(in.U16(optional + 68));
    // In PE32+ the data directories start 112 bytes into the optional header, at 8 bytes each.
    // Entry 2 is the resource table, and its first dword is that table's RVA.
    const uint32_t resourceRva = in.U32(optional + 112 + 2 * 8);
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; i++) {
        // Section headers follow the optional header at 40 bytes each. Bytes 12, 16 and 20 of each
        // hold the virtual address, the raw size and the raw data's file offset.
        const size_t s = optional + optionalSize + 40 * i;
        const uint32_t virtualSize = in.U32(s + 8), rawSize = in.U32(s + 16);
        sections.push_back({in.U32(s + 12), std::max(virtualSize, rawSize), in.U32(s + 20)});
    }
    for (const Section &s : sections) {
        // An RVA of 0 means the file has no resource table.
        if (resourceRva != 0 && resourceRva >= s.address && resourceRva < s.address + s.size) {
            const size_t root = s.offset + (resourceRva - s.address);
            ReadTree(in, sections, root, root, 0, Resource{}, &pe.resources);
        }
    }
    // If any read ran past the end, this error is set even though some resources may already have
    // been collected.
    if (!in.ok) pe.error = path + ": a header or the resource tree runs past the file's end";
    return pe;
}

const Resource *FindResource(const PeFile &pe, uint32_t type, const std::string &name)
{
    for (const Resource &r : pe.resources)
        if (r.type == type && r.name == name) return &r;
    return nullptr;
}

const Resource *FindResource(const PeFile &pe, uint32_t type, uint32_t id)
{
    for (const Resource &r : pe.resources)
        if (r.type == type && r.name.empty() && r.id == id) return &r;
    return nullptr;
}

namespace {

size_t Align4(size_t at)
{
    // Rounds up to a multiple of 4, so 5 gives 8 and 8 stays 8.
    return (at + 3) & ~size_t(3);
}

// One block: its length, its value's length, its type (1: text), its key, the value,
// then its children up to its length, each block on a 4-byte boundary.
void ReadBlock(Bytes &in, size_t at, size_t end, int depth, VersionInfo *info)
{
    // Walks sibling blocks inside [at, end). Depth 0 is the root with the fixed part, and depth 3
    // holds the single strings.
    while (in.ok && at + 6 <= end) {
        const size_t length = in.U16(at), valueLength = in.U16(at + 2), type = in.U16(at + 4);
        // A length below 6 could not hold the block's own header.
        if (length < 6 || at + length > end) {
            info->error = "a version block runs past its parent";
            return;
        }
        size_t keyEnd = at + 6;
        while (in.ok && in.U16(keyEnd) != 0) keyEnd += 2;
        const std::string key = Utf8(in, at + 6, (keyEnd - at - 6) / 2);
        const size_t value = Align4(keyEnd + 2);
        if (depth == 0) {
            // After the signature, the file version's high and low dwords sit at +8 and +12, and
            // the product version's at +16 and +20. For example, ms 0x00010002 gives v[0]=1 and
            // v[1]=2.
            if (in.U32(value) != 0xfeef04bd) {
                info->error = "the fixed version part has no signature";
                return;
            }
            for (int i = 0; i < 2; i++) {
                const uint32_t ms = in.U32(value + 8 + 8 * i), ls = in.U32(value + 12 + 8 * i);
                uint16_t *v = i == 0 ? info->fileVersion : info->productVersion;
                v[0] = uint16_t(ms >> 16), v[1] = uint16_t(ms), v[2] = uint16_t(ls >> 16);
                v[3] = uint16_t(ls);
            }
        }
        // For text, valueLength counts UTF-16 units and the value stops at its first null. Blocks
        // of other types at this depth are skipped.
        if (depth == 3 && type == 1) {
            size_t units = 0;
            while (units < valueLength && in.U16(value + 2 * units) != 0) units++;
            info->strings[key] = Utf8(in, value, units);
        }
        // A text value's length is in units, hence the doubling. A binary value's length is
        // already in bytes.
        const size_t children = Align4(value + (type == 1 ? 2 * valueLength : valueLength));
        if (depth < 3) ReadBlock(in, children, at + length, depth + 1, info);
        at = Align4(at + length);
    }
}

} // namespace

VersionInfo ReadVersionInfo(const std::vector<uint8_t> &data)
{
    VersionInfo info;
    Bytes in{data};
    ReadBlock(in, 0, data.size(), 0, &info);
    // A more specific error that ReadBlock already set is kept.
    if (!in.ok && info.error.empty()) info.error = "the version resource is cut short";
    return info;
}

bool ReadIconGroup(const std::vector<uint8_t> &data, std::vector<IconEntry> *entries)
{
    Bytes in{data};
    // The first two words must be the reserved 0 and the icon type 1.
    if (in.U16(0) != 0 || in.U16(2) != 1) return false;
    const uint32_t count = in.U16(4);
    for (uint32_t i = 0; i < count && in.ok; i++) {
        // The entries are 14 bytes each after a 6-byte header. A width or height byte of 0 means
        // 256, and it is checked by hand because Bytes has no byte reader.
        const size_t e = 6 + 14 * i;
        IconEntry entry;
        entry.width = data.size() > e ? (data[e] ? data[e] : 256) : 0;
        entry.height = data.size() > e + 1 ? (data[e + 1] ? data[e + 1] : 256) : 0;
        entry.bitCount = int(in.U16(e + 6));
        entry.id = uint16_t(in.U16(e + 12));
        entries->push_back(entry);
    }
    return in.ok;
}

namespace {

// An icon image stored as a bitmap: a header, 32-bit BGRA rows from the bottom up, then
// the mask.
test::Rgba DecodeBitmap(const std::vector<uint8_t> &data, int size)
{
    test::Rgba image;
    auto u32 = [&](size_t at) {
        return uint32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24);
    };
    // A 40-byte header is required, with the height twice the size because the image and mask are
    // counted together, and 32 bits at byte 14. An image stored as PNG fails this and yields width
    // 0.
    if (data.size() < 40 || u32(0) != 40 || int(u32(4)) != size || int(u32(8)) != 2 * size ||
        (data[14] | data[15] << 8) != 32 || data.size() < 40 + size_t(size) * size * 4)
        return image;
    image.width = image.height = size;
    image.pixels.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // Output row y comes from stored row size-1-y, and each pixel is reordered from BGRA
            // to RGBA.
            const uint8_t *p = &data[40 + (size_t(size - 1 - y) * size + x) * 4];
            uint8_t *o = &image.pixels[(size_t(y) * size + x) * 4];
            o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3];
        }
    }
    return image;
}

} // namespace

test::Rgba IconBitmap(const PeFile &pe, const std::string &group, int size)
{
    const Resource *g = FindResource(pe, kGroupIconType, group);
    std::vector<IconEntry> entries;
    if (!g || !ReadIconGroup(g->data, &entries)) return test::Rgba();
    for (const IconEntry &e : entries) {
        // Only the width is compared, and the first entry of that width that has an icon resource
        // is decoded.
        const Resource *icon = e.width == size ? FindResource(pe, kIconType, e.id) : nullptr;
        if (icon) return DecodeBitmap(icon->data, size);
    }
    return test::Rgba();
}

} // namespace win
