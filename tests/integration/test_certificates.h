#pragma once
// Certificates for HTTPS tests, made at run time with OpenSSL in a fresh
// temporary folder (removed again with the object): nothing secret lives in
// the repository.

#include <string>

namespace vk::test {

struct TestCertificates {
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool ok = false;
  std::string folder;
  std::string caFile;          // the test authority
  std::string otherCaFile;     // an authority that signed nothing here
  std::string serverCertFile;  // for 127.0.0.1 and localhost, signed by the test authority
  std::string serverKeyFile;
  std::string strangerCertFile;  // for "other.test" only, signed by the test authority
  std::string strangerKeyFile;
};

}  // namespace vk::test
