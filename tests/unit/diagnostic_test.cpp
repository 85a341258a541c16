#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "convert/open_refusal.h"
#include "diag/diagnostic.h"
#include "diag/message_catalogue.h"
#include "platform/files.h"

namespace zeph {
namespace {

using diag::ConditionCode;

std::string messageLine(const diag::Diagnostic& diagnostic, int unit, std::string_view name) {
  diag::TextBuilder measured = diag::TextBuilder::measuring();
  diag::addMessageLine(measured, diagnostic, unit, name);
  std::string line(measured.length(), '\0');
  diag::TextBuilder text(line);
  diag::addMessageLine(text, diagnostic, unit, name);
  EXPECT_EQ(text.length(), line.size()) << "the measured length holds the whole line";
  return line;
}

// Every diagnostic this program can show, with the line it must make for
// unit 55 and a file name. The texts are written out here in full, not taken
// from the catalogue, so that a changed letter shows.
struct CatalogueCase {
  ConditionCode code;
  std::string_view line;
};

constexpr std::string_view kName = "/data/ZEPH-data-A-sept08.txt";

constexpr CatalogueCase kCatalogueCases[] = {
    {0xC0000009u, "forrtl: severe (9): permission to access file denied, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000000Au, "forrtl: severe (10): cannot overwrite existing file, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000001Cu, "forrtl: severe (28): CLOSE error, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000001Du, "forrtl: severe (29): file not found, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000001Eu, "forrtl: severe (30): open failure, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC0000026u, "forrtl: severe (38): error during write, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC0000027u, "forrtl: severe (39): error during read, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    // No placeholders: unit and name are left out.
    {0xC0000029u, "forrtl: severe (41): insufficient virtual memory\r\n"},
    {0xC000002Au, "forrtl: severe (42): no such device, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000002Bu, "forrtl: severe (43): file name specification error, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC000002Fu, "forrtl: severe (47): write to READONLY file, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    {0xC0000040u, "forrtl: severe (64): input conversion error, unit 55, file /data/ZEPH-data-A-sept08.txt\r\n"},
    // The event diagnostic fills its one %s with the event's name.
    {0x800000C8u, "forrtl: error (200): program aborting due to /data/ZEPH-data-A-sept08.txt event\r\n"},
};

TEST(MessageLine, EveryCatalogueEntryHasItsExactLine) {
  // One case per entry: a row added to the table needs its line here.
  EXPECT_EQ(std::size(diag::kCatalogue), std::size(kCatalogueCases));
  for (const CatalogueCase& entry : kCatalogueCases) {
    const auto found = std::find_if(std::begin(diag::kCatalogue), std::end(diag::kCatalogue),
                                    [&entry](const diag::Diagnostic& row) { return row.code == entry.code; });
    ASSERT_NE(found, std::end(diag::kCatalogue)) << std::hex << entry.code;
    EXPECT_EQ(messageLine(*found, 55, kName), entry.line) << std::hex << entry.code;
  }
}

TEST(MessageLine, FillsUnitAndNameAsGiven) {
  // The unit in plain decimal, a sign only when negative; the name unchanged,
  // whatever bytes it holds, a percent sign included.
  EXPECT_EQ(messageLine(diag::codes::kWriteError, 58, "out %s 100%d\t.txt"),
            "forrtl: severe (38): error during write, unit 58, file out %s 100%d\t.txt\r\n");
  EXPECT_EQ(messageLine(diag::codes::kInputConversion, -7, ""),
            "forrtl: severe (64): input conversion error, unit -7, file \r\n");
  EXPECT_EQ(messageLine(diag::codes::kConsoleEvent, 0, "CTRL_C"),
            "forrtl: error (200): program aborting due to CTRL_C event\r\n");
}

TEST(MessageLine, SeverityWordFollowsBits31And30) {
  // The same number under each severity opens with that severity's word.
  const std::string_view words[] = {"forrtl", "forrtl: info", "forrtl: error", "forrtl: severe"};
  for (std::uint32_t severity = 0; severity < 4; ++severity) {
    const ConditionCode code = diag::makeCode(static_cast<diag::Severity>(severity), 64);
    const std::string line = messageLine({code, diag::codes::kInputConversion.text}, 55, kName);
    EXPECT_EQ(line.substr(0, words[severity].size() + 6), std::string(words[severity]) + " (64):") << line;
  }
}

// How each refusal of an open ends the run: the message number, and whether
// the system's own text comes first.
struct RefusalCase {
  int systemError;
  int messageNumber;
  bool systemText;
};

constexpr RefusalCase kRefusalCases[] = {
    {ENOENT, 29, false},  {ENOTDIR, 29, false},     {EMFILE, 30, false}, {ENFILE, 30, false},
    {EACCES, 9, false},   {EPERM, 9, false},        {EROFS, 9, false},   {ENXIO, 42, false},
    {ENODEV, 42, false},  {EEXIST, 10, false},      {ENAMETOOLONG, 43, false},
    {ENOMEM, 41, false},  {EISDIR, 30, true},       {ELOOP, 30, true},   {ETXTBSY, 30, true},
    {EIO, 30, true},      {EAGAIN, 30, true},       {EINVAL, 30, true},  {EFBIG, 30, true},
    {EOVERFLOW, 30, true}, {4095, 30, true},
};

TEST(OpenRefusal, EachSystemReasonHasItsDiagnostic) {
  for (const RefusalCase& entry : kRefusalCases) {
    const platform::OpenRefusal refusal = platform::openRefusalFor(entry.systemError);
    const convert::RefusalDiagnostic refused = convert::diagnosticForRefusal(refusal);
    EXPECT_EQ(refused.failure.code,
              diag::makeCode(diag::Severity::Severe, static_cast<std::uint16_t>(entry.messageNumber)))
        << "errno " << entry.systemError;
    EXPECT_EQ(refused.systemText == convert::SystemText::Shown, entry.systemText) << "errno " << entry.systemError;
  }
}

TEST(OpenRefusal, OnlyLackOfRightsIsRetriedReadOnly) {
  // The read-only retry hangs on the AccessDenied reason; nothing else may
  // share it.
  for (const RefusalCase& entry : kRefusalCases) {
    const bool rights = entry.systemError == EACCES || entry.systemError == EPERM || entry.systemError == EROFS;
    EXPECT_EQ(platform::openRefusalFor(entry.systemError) == platform::OpenRefusal::AccessDenied, rights)
        << "errno " << entry.systemError;
  }
}

}  // namespace
}  // namespace zeph
