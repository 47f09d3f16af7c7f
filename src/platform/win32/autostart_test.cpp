// Against the registry of the Wine prefix the test runs in.
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

// Spelled out here again because autostart.cpp keeps its own names in an unnamed namespace. The
// two must stay equal, or the tests clear and read a different key than the code writes.
constexpr const wchar_t* run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* approved_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Nothing for a missing value and for a failed read alike. RRF_RT_REG_SZ also turns away a value
// of another type.
std::optional<std::wstring> run_value() {
  wchar_t data[1024];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, run_key, L"Tovik", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

std::vector<BYTE> approved_value() {
  std::vector<BYTE> data(64);
  // In: the room in bytes. Out: the bytes read, which cut the 64 down to the value's real length,
  // 12 for one that autostart_enable wrote.
  DWORD size = static_cast<DWORD>(data.size());
  if (RegGetValueW(HKEY_CURRENT_USER, approved_key, L"Tovik", RRF_RT_REG_BINARY, nullptr, data.data(),
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  data.resize(size);
  return data;
}

// A failed read fails the test as well as answering false, so EXPECT_FALSE(enabled()) cannot pass
// on an error.
bool enabled() {
  Result<bool, SystemError> answer = autostart_is_enabled();
  EXPECT_TRUE(answer.ok()) << (answer.ok() ? "" : answer.error().message);
  return answer.ok() && answer.value();
}

class Autostart : public testing::Test {
 protected:
  // Clearing before as well as after removes what an interrupted run left behind. A value that is
  // not there is normal, so the results are ignored.
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, L"Tovik");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, approved_key, L"Tovik");
  }
};

TEST_F(Autostart, EnableWritesTheRunAndStartupApprovedValues) {
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(enabled());

  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  EXPECT_EQ(run_value(), L"\"" + std::wstring(program) + L"\"");
  std::vector<BYTE> approved = approved_value();
  ASSERT_EQ(approved.size(), 12u);
  EXPECT_EQ(approved[0], 2);

  ASSERT_TRUE(autostart_enable().ok());  // again: still one value
  EXPECT_TRUE(enabled());

  // Disabling removes the Run value alone; the approval stays, and the missing Run value is enough
  // for the answer false.
  ASSERT_TRUE(autostart_disable().ok());
  EXPECT_FALSE(run_value().has_value());
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_disable().ok());  // nothing to remove is no failure
  EXPECT_FALSE(enabled());
}

TEST_F(Autostart, TurnedOffInTaskManagerCountsAsDisabledUntilEnabledAgain) {
  ASSERT_TRUE(autostart_enable().ok());
  // The first byte decides: 3 % 2 is 1, so the answer is false although the Run value still
  // stands.
  const BYTE turned_off[12] = {0x03};
  ASSERT_EQ(
      RegSetKeyValueW(HKEY_CURRENT_USER, approved_key, L"Tovik", REG_BINARY, turned_off, sizeof turned_off),
      ERROR_SUCCESS);
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(enabled());
}

TEST_F(Autostart, ARunValueWithoutApprovalCountsAsEnabled) {
  const std::wstring command = L"\"C:\\tovik.exe\"";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key, L"Tovik", REG_SZ, command.c_str(),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  // SetUp removed the approval, so its lookup ends in ERROR_FILE_NOT_FOUND, which counts as
  // allowed.
  EXPECT_TRUE(enabled());
}

}  // namespace
}  // namespace tovik
