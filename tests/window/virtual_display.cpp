/*
 * Runs an Xvfb process and turns its framebuffer file into pictures. The constructor launches the
 * server and blocks on a pipe until the display number has arrived, so name_ is set whenever an
 * object exists. Each screen() call reads the whole file again, checks it against its own header
 * and converts the pixels by the header's colour masks. The destructor ends the server.
 */
#include "tests/window/virtual_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace window_test {
namespace {

constexpr std::chrono::seconds kStartLimit{30};

// The XWD header of the framebuffer file: 25 big-endian 32-bit fields, then the window name,
// then `ncolors` colour entries of 12 bytes, then the pixels.
struct XwdHeader {
  // Holds the first 20 fields in file order, since screen() copies the decoded numbers straight
  // over the struct. The other five are skipped by way of header_size.
  std::uint32_t header_size, file_version, pixmap_format, pixmap_depth, pixmap_width, pixmap_height, xoffset,
      byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, bits_per_pixel, bytes_per_line, visual_class,
      red_mask, green_mask, blue_mask, bits_per_rgb, colormap_entries, ncolors;
};

// The bytes are widened before the shift, as a plain unsigned char would become a signed int and a
// high first byte would reach its sign bit.
std::uint32_t big_endian(const unsigned char* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// One colour channel of a pixel, by its mask; the mask's place is found once per screen, as the
// tests read the screen many times a second.
class Channel {
 public:
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    // With no bit set the search for the lowest one would never end. Such a channel reads as 0.
    if (mask_ == 0) return;
    while (((mask_ >> shift_) & 1U) == 0) ++shift_;
    // The largest value the channel can hold: mask 0xFF0000 gives shift 16 and top 255.
    top_ = mask_ >> shift_;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    // Stretches narrower channels to the full range. With five bits top is 31, so 31 becomes 255
    // and 16 becomes 16 * 255 / 31 = 131.
    return static_cast<std::uint8_t>(((pixel & mask_) >> shift_) * 255U / top_);
  }

 private:
  std::uint32_t mask_;
  int shift_ = 0;
  std::uint32_t top_ = 1;
};

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& xvfb_program, int width, int height,
                               const std::filesystem::path& scratch)
    : framebuffer_dir_(scratch / "framebuffer"), log_(scratch / "xvfb.log") {
  std::filesystem::create_directories(framebuffer_dir_);
  // -displayfd: Xvfb takes the first free display number itself (no race with another test
  // picking the same one) and writes it to the pipe once it accepts clients.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  try {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{xvfb_program, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                                 "-fbdir", framebuffer_dir_.string(), "-br", "-noreset"},
        std::vector<std::string>{}, std::filesystem::path(), log_, ready[1]);
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    throw;
  }
  // The read end reports end of file only when no write end is left open. Keeping this one would
  // make the loop sit out the whole limit after an Xvfb that died at once.
  close(ready[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  // The number may arrive in pieces, so only the newline shows that it is whole: "1" could be the
  // start of "12".
  while (number.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is worked out anew on each pass, so interrupted polls and partial reads do not
    // stretch the limit.
    if (left.count() <= 0) break;
    pollfd wanted{ready[0], POLLIN, 0};
    const int got = poll(&wanted, 1, static_cast<int>(left.count()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    char buffer[32];
    const ssize_t read_bytes = read(ready[0], buffer, sizeof buffer);
    if (read_bytes <= 0) break;
    number.append(buffer, static_cast<std::size_t>(read_bytes));
  }
  close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    server_.reset();
    throw std::runtime_error("Xvfb did not start within " + std::to_string(kStartLimit.count()) +
                             " s; its log says: " + read_text(log_));
  }
  name_ = std::string(":").append(number.substr(0, number.find('\n')));
}

VirtualDisplay::~VirtualDisplay() {
  server_->signal(SIGTERM);
  if (!server_->wait_for(std::chrono::seconds(10))) server_->signal(SIGKILL);
}

Picture VirtualDisplay::screen() const {
  // Opened at the end so that tellg() gives the size. A file that cannot be opened counts as size
  // 0 and ends in the length check below.
  std::ifstream file(framebuffer_dir_ / "Xvfb_screen0", std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps just the bytes that were really read, so the checks below do not count zero filling as
  // data.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  // The 25 header fields of 4 bytes make up these 100 bytes.
  if (bytes.size() < 100) throw std::runtime_error("no framebuffer file in " + framebuffer_dir_.string());
  std::uint32_t fields[20];
  for (int i = 0; i < 20; ++i) fields[i] = big_endian(bytes.data() + 4 * i);
  XwdHeader header{};
  static_assert(sizeof header == sizeof fields);
  std::memcpy(&header, fields, sizeof header);
  if (header.bits_per_pixel != 32)
    throw std::runtime_error("framebuffer of " + std::to_string(header.bits_per_pixel) + " bits per pixel");
  // header_size already covers the window name. A header of 160 bytes with 256 colours puts the
  // first pixel at 160 + 256 * 12 = 3232.
  const std::size_t start = header.header_size + std::size_t{header.ncolors} * 12;
  if (bytes.size() < start + std::size_t{header.bytes_per_line} * header.pixmap_height)
    throw std::runtime_error("framebuffer file shorter than its header says");
  Picture picture(static_cast<int>(header.pixmap_width), static_cast<int>(header.pixmap_height));
  const Channel red(header.red_mask);
  const Channel green(header.green_mask);
  const Channel blue(header.blue_mask);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // Steps by bytes_per_line and not by the width times 4, as a row may end in padding.
      const unsigned char* at = bytes.data() + start + std::size_t{header.bytes_per_line} * y + 4 * x;
      // byte_order 0: least significant byte first.
      const std::uint32_t pixel = header.byte_order == 0
                                      ? (std::uint32_t{at[3]} << 24) | (std::uint32_t{at[2]} << 16) |
                                            (std::uint32_t{at[1]} << 8) | at[0]
                                      : big_endian(at);
      picture.at(x, y) = {red(pixel), green(pixel), blue(pixel)};
    }
  }
  return picture;
}

}  // namespace window_test
