// windows_pe.h - what a Windows program file says of itself, read on Linux: its
// subsystem (GUI or console) and its resources, with the two kinds of resource the
// tests look into (version facts and icon groups) taken apart.
#ifndef WINDOWS_PE_H
#define WINDOWS_PE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace win {

// Resource types (winuser.h's RT_*).
constexpr uint32_t kIconType = 3, kGroupIconType = 14, kVersionType = 16, kManifestType = 24;
// Subsystems (the optional header's).
constexpr int kGuiSubsystem = 2, kConsoleSubsystem = 3;

struct Resource {
    uint32_t type = 0;
    std::string name; // a named resource's name; empty for a numbered one
    uint32_t id = 0;  // a numbered resource's number
    std::vector<uint8_t> data;
};

struct PeFile {
    std::string error; // empty when the file was read
    int subsystem = 0;
    std::vector<Resource> resources; // the first language of each
};

PeFile ReadPe(const std::string &path);

// The resource of that type and name, or of that type and number; null if absent.
const Resource *FindResource(const PeFile &pe, uint32_t type, const std::string &name);
const Resource *FindResource(const PeFile &pe, uint32_t type, uint32_t id);

struct VersionInfo {
    std::string error;
    uint16_t fileVersion[4] = {0, 0, 0, 0}; // from the fixed part
    uint16_t productVersion[4] = {0, 0, 0, 0};
    std::map<std::string, std::string> strings; // every StringFileInfo value, in UTF-8
};
VersionInfo ReadVersionInfo(const std::vector<uint8_t> &data);

struct IconEntry {
    int width = 0, height = 0, bitCount = 0;
    uint16_t id = 0; // the RT_ICON resource that holds the image
};
// A GROUP_ICON resource's entries; false if it is malformed.
bool ReadIconGroup(const std::vector<uint8_t> &data, std::vector<IconEntry> *entries);

// The image of that size in the named icon group, from its 32-bit bitmap, as RGBA rows
// from the top; width 0 when there is none, or when it is stored as PNG.
test::Rgba IconBitmap(const PeFile &pe, const std::string &group, int size);

} // namespace win

#endif
