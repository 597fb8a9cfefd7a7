// HTTPS: which roots the program trusts and which TLS versions it speaks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "harness.h"
#include "stand_in.h"

namespace ulvenark::e2e {
namespace {

const std::string kKey = "ulv_" + std::string(64, 'k');
const std::string kCertificate = ULVENARK_FIXTURES "/tls/cert.pem";

standin::Tls tls() {
  return standin::Tls{.certificateFile = kCertificate,
                      .privateKeyFile = ULVENARK_FIXTURES "/tls/key.pem"};
}

Result email(const standin::StandIn& server, Invocation how = {}) {
  how.args = {"email", "a.example"};
  how.env["ULVENARK_URL"] = server.baseUrl();
  how.env["ULVENARK_API_KEY"] = kKey;
  return run(how);
}

TEST(TlsTest, RootsNamedBySslCertFileOrSslCertDirAreTrusted) {
  SKIP_FOR_WINDOWS("Windows' TLS takes its roots from the system's store");
  standin::StandIn server(tls());
  ASSERT_TRUE(server.start());
  TempDir folder;
  std::filesystem::copy_file(kCertificate, folder.path() + "/test-ca.pem");
  ASSERT_EQ(std::system(("openssl rehash " + folder.path()).c_str()), 0);

  const std::map<std::string, std::string> settings[] = {
      {{"SSL_CERT_FILE", kCertificate}},
      {{"SSL_CERT_DIR", folder.path()}},
      {{"SSL_CERT_DIR", "/nonexistent:" + folder.path()}},  // a list, as OpenSSL takes it
  };
  for (const auto& env : settings) {
    Invocation how;
    how.env = env;
    Result r = email(server, how);
    EXPECT_EQ(r.status, 0) << env.begin()->second << ": " << r.err;
    EXPECT_EQ(r.out, "NOT DISPOSABLE  a.example\n");
  }
  EXPECT_EQ(server.requests().size(), std::size(settings));
}

// Each variable replaces only roots of its own kind: a file named beside a
// folder adds to it, and a folder named beside a file too. Trusting nothing
// but roots of one's own takes both.
TEST(TlsTest, SslCertFileAndSslCertDirEachReplaceOnlyTheirOwnKind) {
  SKIP_FOR_WINDOWS("Windows' TLS takes its roots from the system's store");
  standin::StandIn server(tls());
  ASSERT_TRUE(server.start());
  TempDir dir;
  const std::string withCa = dir.path() + "/with-ca";
  const std::string withoutCa = dir.path() + "/without-ca";
  std::filesystem::create_directories(withCa);
  std::filesystem::create_directories(withoutCa);
  std::filesystem::copy_file(kCertificate, withCa + "/test-ca.pem");
  // A root that signed nothing here.
  const std::string otherRoot = dir.path() + "/other-root.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=other"
                         " -keyout " + dir.path() + "/other-key.pem -out " + otherRoot +
                         " -days 2 2>/dev/null && cp " + otherRoot + " " + withoutCa +
                         "/ && openssl rehash " + withCa + " " + withoutCa)
                            .c_str()),
            0);
  struct Case {
    std::string file;
    std::string folder;
    bool trusted;
  } cases[] = {
      {otherRoot, withCa, true},
      {kCertificate, withoutCa, true},
      {otherRoot, withoutCa, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.folder);
    Invocation how;
    how.env = {{"SSL_CERT_FILE", c.file}, {"SSL_CERT_DIR", c.folder}};
    Result r = email(server, how);
    EXPECT_EQ(r.status, c.trusted ? 0 : 2) << r.err;
    if (!c.trusted) {
      EXPECT_THAT(r.err, ::testing::StartsWith("a.example: could not reach " + server.baseUrl() + ": SSL"));
    }
  }
}

TEST(TlsTest, ServerOfferingNothingNewerThanTls11IsRefused) {
  SKIP_FOR_WINDOWS("Windows' TLS under Wine is not OpenSSL's");
  standin::Tls outdated = tls();
  outdated.outdatedOnly = true;
  standin::StandIn server(outdated);
  ASSERT_TRUE(server.start());
  // The certificate is trusted and, where the program reads OpenSSL's
  // configuration (a shared libcurl), its security level would allow TLS 1.1:
  // only the program's own lowest version refuses the server.
  TempDir folder;
  Invocation how;
  how.env["SSL_CERT_FILE"] = kCertificate;
  how.env["OPENSSL_CONF"] = folder.write("openssl.cnf",
                                         "openssl_conf = settings\n"
                                         "[settings]\nssl_conf = ssl\n"
                                         "[ssl]\nsystem_default = tls\n"
                                         "[tls]\nMinProtocol = TLSv1\n"
                                         "CipherString = DEFAULT@SECLEVEL=0\n");
  Result r = email(server, how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("a.example: could not reach " + server.baseUrl() + ": ", 0), 0u) << r.err;
  EXPECT_TRUE(server.requests().empty());
}

// The HTTP library's words may quote the server's certificate: a subject
// name holding terminal controls (the clipboard, a cleared screen) reaches
// standard error only as plain text.
TEST(TlsTest, CertificateNamesInErrorsAreMadeSafe) {
  SKIP_FOR_WINDOWS("Windows' TLS under Wine is not OpenSSL's");
  TempDir folder;
  const std::string certificate = folder.path() + "/cert.pem";
  const std::string key = folder.path() + "/key.pem";
  // Without another name, the subject's common name is the one checked, and
  // so the one quoted.
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -utf8 -keyout " + key +
                              " -out " + certificate +
                              " -subj \"$(printf '/CN=\\033]52;c;ZXZpbA==\\007\\033[2Jevil\\302\\233')\""
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  standin::StandIn server(standin::Tls{.certificateFile = certificate, .privateKeyFile = key});
  ASSERT_TRUE(server.start());
  Invocation how;
  how.env["SSL_CERT_FILE"] = certificate;
  Result r = email(server, how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "a.example: could not reach " + server.baseUrl() +
                       ": SSL: certificate subject name ']52;c;ZXZpbA==[2Jevil' does not match target host "
                       "name '127.0.0.1'\n");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ulvenark::e2e
