#include "frontends/scripting/standard_streams.h"

#include <cstdio>
#include <streambuf>

namespace script {
namespace {

// A stream buffer that hands every character to a C stream at once, as std::cout and
// std::cerr do while they are synchronised with stdio.
class FileBuffer : public std::streambuf {
  public:
    explicit FileBuffer(std::FILE* file) : file_(file) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

  private:
    std::FILE* file_;
};

}  // namespace

std::ostream& StandardOutput() {
    static FileBuffer buffer(stdout);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    static FileBuffer buffer(stderr);
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace script
