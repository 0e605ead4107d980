// The built plug-in folder as the host sees it: every add-on loads alone after the shell library, in a process that links none of the editor's libraries, and links only what it may.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/testpaths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPluginFolder = kalotest::path("KALO_PLUGIN_FOLDER");

// The add-on files the build declares, one name a line.
std::vector<std::string> builtAddOns()
{
    std::vector<std::string> names;
    std::ifstream list(kalotest::path("KALO_ADDON_LIST"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<char> readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DT_NEEDED names of a 64-bit ELF shared object of this machine; false when the file's
// dynamic section cannot be read.
bool neededLibraries(const std::vector<char> &file, std::vector<std::string> &needed)
{
    const auto fits = [&](std::uint64_t at, std::uint64_t size) {
        return at <= file.size() && size <= file.size() - at;
    };
    Elf64_Ehdr header{};
    if (!fits(0, sizeof header))
        return false;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!fits(header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(Elf64_Phdr)))
        return false;
    std::memcpy(segments.data(), file.data() + header.e_phoff, segments.size() * sizeof(Elf64_Phdr));
    // An address of the loaded image as an offset into the file.
    const auto offsetOf = [&](std::uint64_t address, std::uint64_t &offset) {
        for (const Elf64_Phdr &s : segments)
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz) {
                offset = address - s.p_vaddr + s.p_offset;
                return true;
            }
        return false;
    };
    for (const Elf64_Phdr &s : segments) {
        if (s.p_type != PT_DYNAMIC)
            continue;
        if (!fits(s.p_offset, s.p_filesz))
            return false;
        std::vector<Elf64_Dyn> entries(s.p_filesz / sizeof(Elf64_Dyn));
        std::memcpy(entries.data(), file.data() + s.p_offset, entries.size() * sizeof(Elf64_Dyn));
        std::uint64_t strings = 0;
        for (const Elf64_Dyn &e : entries)
            if (e.d_tag == DT_STRTAB && !offsetOf(e.d_un.d_ptr, strings))
                return false;
        for (const Elf64_Dyn &e : entries) {
            if (e.d_tag != DT_NEEDED)
                continue;
            if (!fits(strings + e.d_un.d_val, 1))
                return false;
            const char *name = file.data() + strings + e.d_un.d_val;
            needed.emplace_back(name, strnlen(name, file.size() - (strings + e.d_un.d_val)));
        }
        return true;
    }
    return false;
}

// The shell library, opened once for the whole program as the host opens it.
void *shellLibrary()
{
    static void *handle = dlopen(kalotest::path("KALO_SHELL_LIBRARY").c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

TEST(AddOnFolder, HoldsEveryAddOnOfTheBuildAndNothingElse)
{
    std::vector<std::string> present;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(kPluginFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".so")
            present.push_back(fs::relative(entry.path(), kPluginFolder).string());
    std::sort(present.begin(), present.end());
    const std::vector<std::string> built = builtAddOns();
    EXPECT_EQ(built.size(), 42u);
    EXPECT_EQ(present, built);
}

class AddOnFile : public ::testing::TestWithParam<std::string>
{
};

// As the host does: the shell library first, then the add-on, both RTLD_NOW | RTLD_LOCAL, so an
// add-on finds only what its own links bring.
TEST_P(AddOnFile, LoadsAloneAfterTheShellLibrary)
{
    ASSERT_NE(shellLibrary(), nullptr) << dlerror();
    const fs::path path = kPluginFolder / GetParam();
    dlerror();
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char *error = handle ? nullptr : dlerror();
    ASSERT_NE(handle, nullptr) << GetParam() << ": " << (error ? error : "");
    EXPECT_NE(dlsym(handle, "kalo_factory"), nullptr) << GetParam();
    dlclose(handle); // linked with nodelete: stays mapped
}

// The editor's libraries an add-on links are those its deliverable names: the console library
// only for the library list add-on (its files are read and written with the console's record
// container), the transport library only for the add-ons that list MIDI ports, never the shell.
TEST_P(AddOnFile, LinksOnlyTheLibrariesItsDeliverableNames)
{
    const std::string &name = GetParam();
    std::set<std::string> allowed = {"libkalo_utilities.so.1", "libkalo_qtzpxserver.so.1", "libkalo_memapi.so.1",
                                     "libkalo_widgets.so.1"};
    if (name == "libkalo_libtemplate_addon.so")
        allowed.insert("libkalo_console.so.1");
    if (name == "libkalo_selectedChannel_addon.so" || name == "libkalo_mixersetup_addon.so"
        || name == "libkalo_systemsetup_addon.so")
        allowed.insert("libkalo_transport.so.1");
    std::vector<std::string> needed;
    ASSERT_TRUE(neededLibraries(readFile(kPluginFolder / name), needed)) << name;
    for (const std::string &library : needed)
        if (library.rfind("libkalo_", 0) == 0) {
            EXPECT_TRUE(allowed.count(library)) << name << " links " << library;
        }
    if (name == "libkalo_libtemplate_addon.so") {
        EXPECT_NE(std::find(needed.begin(), needed.end(), "libkalo_console.so.1"), needed.end())
            << "its library files need the console's record container";
    }
}

INSTANTIATE_TEST_SUITE_P(Built, AddOnFile, ::testing::ValuesIn(builtAddOns()), [](const auto &info) {
    std::string name = info.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

} // namespace
