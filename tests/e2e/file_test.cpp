/*
 * Runs the program's file command as a separate process against a service the test controls, then
 * checks both ends: exit status and output in Result, and the uploads the service recorded. A test
 * prepares its input, often in a TempDir, may replace the canned answer with setReply, and calls
 * ulvenark(). Only after that does it read service.requests(). The expected exit status is 0 for a
 * clean verdict, 1 for a malicious one and 2 once a file could not be scanned, even if others
 * could.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using ::testing::MatchesRegex;

// SHA-256 of "abc" and of no bytes at all.
constexpr const char* kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmptySha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// 99 * 1024 * 1024 bytes, the largest size still uploaded.
constexpr std::uintmax_t kLimit = 103'809'024;

using FileTest = ServiceTest;

// A file of `size` bytes that takes no room on disk: all zeros, read back as such.
std::string sparseFile(const TempDir& dir, const std::string& name, std::uintmax_t size) {
  // The file must exist first, because resize_file only changes the length of an existing one.
  std::string path = dir.write(name, "");
  std::filesystem::resize_file(path, size);
  return path;
}

TEST_F(FileTest, StreamsTheFileAsFormDataUnderItsBaseName) {
  TempDir dir;
  std::string path = dir.write("sub/dir/abc.bin", "abc");
  Invocation how;
  // Under Wine a console redraws the progress line: it is looked at natively.
  how.stderrTerminal = !windowsProgram();
  Result r = ulvenark({"file", path}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("CLEAN  abc.bin  threat 0 of 100\n"
                               "  No malicious traits found.\n"
                               "  Type             data\n"
                               "  SHA-256          ") +
                       kAbcSha + "\n  Report           https://ulvenark.example/file/" + kAbcSha +
                       "\n");
  // "\r\x1b[K" returns to the first column and erases the line, so the progress text is gone
  // before the report appears. With stderr on a pipe nothing may be written there at all.
  EXPECT_EQ(r.err, how.stderrTerminal ? "\r\x1b[KScanning abc.bin, 0 s\r\x1b[K" : "");

  auto requests = service.requests();
  // ASSERT rather than EXPECT: it leaves the test on a mismatch, so the index below cannot run
  // past the end.
  ASSERT_EQ(requests.size(), 1u);
  const standin::ReceivedRequest& req = requests[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/api/v1/file");
  // MatchesRegex has to match the whole value, so a boundary of 59 or 61 digits, or one with
  // capitals, fails.
  EXPECT_THAT(req.header("content-type"), MatchesRegex("multipart/form-data; boundary=[0-9a-f]{60}"));
  EXPECT_EQ(req.header("transfer-encoding"), "chunked");
  // A chunked body carries its own end marker, and HTTP does not allow a length to be sent beside
  // it.
  EXPECT_FALSE(req.hasHeader("content-length"));
  EXPECT_FALSE(req.hasHeader("expect"));
  ASSERT_EQ(req.form.size(), 1u);
  EXPECT_EQ(req.form[0].name, "file");
  EXPECT_EQ(req.form[0].filename, "abc.bin");
  EXPECT_EQ(req.form[0].contentType, "application/octet-stream");
  EXPECT_EQ(req.form[0].content, "abc");
}

TEST_F(FileTest, EveryUploadHasANewBoundary) {
  TempDir dir;
  std::string path = dir.write("a.bin", "a");
  Result r = ulvenark({"-q", "file", path, path});
  EXPECT_EQ(r.status, 0) << r.err;
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both uploads have the same name and bytes, and the media type is fixed, so only the boundary
  // can make these headers differ.
  EXPECT_NE(requests[0].header("content-type"), requests[1].header("content-type"));
}

TEST_F(FileTest, TheAnswersFileMemberIsTheBaseName) {
  // The service answers with a name of its own, "upload-1", which must not reach the output.
  service.setReply("POST", "/api/v1/file", {.body = R"({"file":"upload-1","verdict":"clean"})"});
  TempDir dir;
  std::string path = dir.write("x/report.pdf", "%PDF-1.7");
  Result r = ulvenark({"--json", "file", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, R"({"file":"report.pdf","verdict":"clean"})" "\n");

  // Valid JSON, but not an object: there is no member to set, so it has to come out unchanged.
  service.setReply("POST", "/api/v1/file", {.body = "null"});
  r = ulvenark({"--json", "file", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
}

TEST_F(FileTest, SizeLimitIsExactlyNinetyNineMebibytes) {
  TempDir dir;
  std::string atLimit = sparseFile(dir, "at-limit.bin", kLimit);
  std::string over = sparseFile(dir, "over.bin", kLimit + 1);
  // The oversized file goes first, to show that its failure does not keep the next one from being
  // scanned.
  Result r = ulvenark({"file", over, atLimit});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, over + ": larger than 99 MB\n");
  // The known digest of 103,809,024 zero bytes.
  EXPECT_THAT(r.out, ::testing::HasSubstr(
                         "SHA-256          ae99b4ef806bace42ffbabf48961bf50f09a9565b3d50fcbe409f41e238d4407\n"));
  auto requests = service.requests();
  // One request for two arguments: the file of 103,809,025 bytes is turned down before anything is
  // sent.
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].form.size(), 1u);
  EXPECT_EQ(requests[0].form[0].filename, "at-limit.bin");
  EXPECT_EQ(requests[0].form[0].content.size(), kLimit);
}

TEST_F(FileTest, WhatCannotBeSent) {
  TempDir dir;
  std::string missing = dir.path() + "/missing.bin";
  // A named pipe without a writer must not hold the program up.
  std::string pipe = dir.path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  Result r = ulvenark({"file", dir.path(), missing, "/dev/null", pipe});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // Errors follow the order of the arguments. Only the missing file gets the system's error text;
  // the folder, device and pipe are rejected by their type.
  EXPECT_EQ(r.err, dir.path() + ": not a file\n" +
                       missing + ": open " + missing + ": No such file or directory\n" +
                       "/dev/null: not a file\n" + pipe + ": not a file\n");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(FileTest, AnEmptyFileIsAnEmptyPart) {
  TempDir dir;
  Result r = ulvenark({"file", dir.write("empty", "")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::HasSubstr(std::string("SHA-256          ") + kEmptySha));
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].form.size(), 1u);
  EXPECT_EQ(requests[0].form[0].filename, "empty");
  // Together with the form size of 1 above, this tells an empty part from one left out.
  EXPECT_EQ(requests[0].form[0].content, "");
}

TEST_F(FileTest, NameOutsideAsciiIsOpenedAndSentAsUtf8) {
  TempDir dir;
  std::string path = dir.write("r\u00e9sum\u00e9 \u20ac.bin", "abc");
  Result r = ulvenark({"file", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith("CLEAN  r\u00e9sum\u00e9 \u20ac.bin  threat 0 of 100\n"));
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].form.size(), 1u);
  EXPECT_EQ(requests[0].form[0].filename, "r\u00e9sum\u00e9 \u20ac.bin");
  EXPECT_EQ(requests[0].form[0].content, "abc");
}

TEST_F(FileTest, QuoteAndLineBreaksInTheNameCannotBreakThePartHeader) {
  SKIP_FOR_WINDOWS("Windows file names cannot hold quotes or line breaks");
  TempDir dir;
  // Copied as it is into the part's header, this name would close the quoted filename early and
  // start a header line of its own.
  std::string path = dir.write("say \"hi\"\r\nX-Injected: 1", "MZ ULVENARK-TEST-MALWARE");
  Result r = ulvenark({"file", path});
  EXPECT_EQ(r.status, 1) << r.err;
  // On the terminal report the "\r\n" pair shrinks to a single space, which keeps the verdict on
  // one line.
  EXPECT_THAT(r.out, ::testing::StartsWith("MALICIOUS  say \"hi\" X-Injected: 1  threat 97 of 100\n"));
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].form.size(), 1u);
  // The recorded filename is still in its escaped form: a backslash before each quote, %0D for
  // "\r" and %0A for "\n".
  EXPECT_EQ(requests[0].form[0].filename, "say \\\"hi\\\"%0D%0AX-Injected: 1");
  EXPECT_EQ(requests[0].form[0].contentType, "application/octet-stream");
}

TEST_F(FileTest, ServiceRefusal) {
  // One setReply serves both uploads below.
  service.setReply("POST", "/api/v1/file",
                   {.status = 413, .body = R"({"error":"File too large.","code":"too_large"})"});
  TempDir dir;
  std::string path = dir.write("a.bin", "a");
  Result r = ulvenark({"file", path, path});
  EXPECT_EQ(r.status, 2);
  // The text comes from the answer's "error" member, not from the status or "code", and the second
  // file is still tried after the first refusal.
  EXPECT_EQ(r.err, path + ": File too large.\n" + path + ": File too large.\n");
}

TEST_F(FileTest, AReadFailureDuringTheUploadEndsTheExchange) {
  // The program's own memory: a regular file to the system, whose first read fails.
  Result r = ulvenark({"file", "/proc/self/mem"});
  EXPECT_EQ(r.status, 2);
  // The first read is at address 0, which is not mapped, so Linux reports EIO; under Wine the same
  // failure surfaces as EINVAL. The local read error is shown as the cause of the failed exchange.
  EXPECT_EQ(r.err, "/proc/self/mem: could not reach " + service.baseUrl() +
                       ": read /proc/self/mem: " + std::strerror(windowsProgram() ? EINVAL : EIO) +
                       "\n");
}

}  // namespace
}  // namespace ulvenark::e2e
