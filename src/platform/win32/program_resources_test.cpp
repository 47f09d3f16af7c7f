// The program file's resources, read back from a test program that carries
// them, as Windows and Explorer read them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovik {
namespace {

// An empty result stands for both failures: no version resource (the size comes back as 0) or a
// block that could not be read. VerQueryValueW hands out pointers into this block, so the caller
// keeps the vector alive while it uses them.
std::vector<BYTE> own_version_info() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  std::vector<BYTE> info(GetFileVersionInfoSizeW(path, &ignored));
  if (info.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data())) return {};
  return info;
}

// The view points into the loaded program itself, so nothing is freed and it stays valid while the
// program runs. A resource that is not there gives an empty view.
std::string_view resource(const wchar_t* type, int id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  return {static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
          SizeofResource(nullptr, found)};
}

TEST(ProgramResources, VersionResourceNamesTheProgram) {
  std::vector<BYTE> info = own_version_info();
  ASSERT_FALSE(info.empty());
  for (const auto& [name, expected] : {std::pair<const wchar_t*, const wchar_t*>{L"CompanyName", L"tovik"},
                                       {L"FileDescription", L"Tovik"},
                                       {L"FileVersion", L"0.2.0"},
                                       {L"ProductName", L"Tovik"},
                                       {L"ProductVersion", L"0.2.0"}}) {
    // The eight hex digits are the language, 0000, then the code page, 04b0. They have to agree
    // with the translation pair checked at the end of this test.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << query;
    EXPECT_EQ(std::wstring(value), expected) << query;
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two parts of the version, the first in its high word: 0.2 is (0 << 16) | 2.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000002u);  // 0.2
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00000002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes, so 4 is one pair of WORDs. Stopping here on any other length keeps the
  // two reads below inside the value.
  ASSERT_EQ(length, 4u);  // exactly one language and code page
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04b0);
}

TEST(ProgramResources, ManifestIsTheProjectsOwn) {
  // Binary mode keeps line endings as they are, since the comparison is byte for byte. Wine maps
  // Z: to the Unix root by default.
  std::ifstream in(std::string("Z:") + TOVIK_MANIFEST, std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  ASSERT_FALSE(file.str().empty());
  EXPECT_EQ(resource(MAKEINTRESOURCEW(24), 1),
            file.str());  // RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID
}

#pragma pack(push, 2)
// The packing matches the resource's layout: the fields take 14 bytes, which default alignment
// would pad to 16, shifting each entry after the first.
struct IconGroupEntry {
  BYTE width;  // 0 for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(ProgramResources, IconGroup32512HoldsSixPngImages) {
  const std::string_view group = resource(MAKEINTRESOURCEW(14), 32512);  // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u);
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1);  // icons, not cursors
  ASSERT_EQ(header[2], 6);
  // Six entries of 14 bytes after the 6-byte header make 90. The loop's copies rely on this check
  // to stay within the group.
  ASSERT_EQ(group.size(), 6 + 6 * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (int i = 0; i < 6; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    sizes.push_back(entry.width == 0 ? 256 : entry.width);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bit_count, 32);
    // The group holds only descriptions; each image is a resource of its own, found by the entry's
    // id. If it is missing, the empty view fails the checks below without substr throwing.
    const std::string_view image = resource(MAKEINTRESOURCEW(3), entry.id);  // RT_ICON
    EXPECT_EQ(image.size(), entry.bytes);
    EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

}  // namespace
}  // namespace tovik
