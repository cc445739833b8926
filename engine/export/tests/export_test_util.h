// Helpers of the export tests: qpdf's own structural check of a PDF, run on a temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace svgexport::testing {

// True when `qpdf --check` finds no error and no warning. The qpdf program is part of the build
// environment; without it the check cannot run and fails loudly.
inline bool qpdf_check(const std::string& pdf, std::string* report = nullptr) {
  char path[] = "/tmp/fenwa_export_checkXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  close(fd);
  { std::ofstream(path, std::ios::binary) << pdf; }
  const std::string cmd = std::string("qpdf --check ") + path + " 2>&1";
  std::string out;
  int status = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    status = pclose(p);
  }
  std::remove(path);
  if (report != nullptr) *report = out;
  return status == 0;
}

inline std::size_t count_of(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
    ++n;
  return n;
}

}  // namespace svgexport::testing

namespace svgexport::testing {

// A classic single-revision PDF of the given object bodies (object i + 1 is bodies[i]), with a
// correct cross-reference table. Object 1 should be the catalog.
inline std::string make_pdf(const std::vector<std::string>& bodies) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline std::string stream_body(const std::string& dict_extra, const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + dict_extra + " >>\nstream\n" + data +
         "\nendstream";
}

}  // namespace svgexport::testing
