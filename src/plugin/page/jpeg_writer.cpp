#include "plugin/page/jpeg_writer.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

// The library's headers need FILE and size_t, and one another in this order.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/file.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"
#include "primitives/mutex.h"

namespace plugin {
namespace {

constexpr int kQuality = 90;
constexpr int kLuminanceSampling = 2;
constexpr UINT8 kDotsPerInch = 1;
constexpr unsigned kProgressStep = 10;  // per cent

// A smaller bitmap is compressed in less time than a busy machine takes to run a new thread.
constexpr uint64_t kBytesWorthAThread = 1 << 20;

// Locks the rows of a bitmap ahead of the compressor, those of a large one on a thread of its own:
// a host may have to fetch them first. Whatever is still locked at the end is unlocked.
class JpegRowFeeder {
 public:
  explicit JpegRowFeeder(const RasterSlab& bitmap) : bitmap_(bitmap), rows_(bitmap.Height()) {
    if (uint64_t{bitmap.Height()} * bitmap.BytesPerLine() < kBytesWorthAThread) {
      feed();
    } else if (lockNext()) {
      thread_ = std::thread(&JpegRowFeeder::feed, this);
    }
  }

  ~JpegRowFeeder() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
    // The feeder has ended, so every row that it has locked is queued.
    while (unlocked_ < locked_) pop();
  }

  // Waits for the first row that has not been popped. Null if it could not be locked.
  const uint8_t* front() KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    while (unlocked_ >= queued_) rowQueued_.wait(lock);
    return rows_[unlocked_];
  }

  void pop() { bitmap_.Unlock(rows_[unlocked_++]); }

 private:
  void feed() {
    while (!stopped_ && lockNext()) {
    }
  }

  // Answers whether to go on.
  bool lockNext() KF_EXCLUDES(mutex_) {
    const unsigned row = locked_++;
    rows_[row] = bitmap_.Lock(row, 1);
    const primitives::MutexLock lock(mutex_);
    queued_ = row + 1;
    rowQueued_.notify_one();
    return rows_[row] && row + 1 < rows_.size();
  }

  const RasterSlab& bitmap_;
  std::vector<const uint8_t*> rows_;  // the feeder's from `queued_` on, the compressor's before
  unsigned locked_ = 0;               // the feeder's
  primitives::Mutex mutex_;
  primitives::CondVar rowQueued_;
  unsigned queued_ KF_GUARDED_BY(mutex_) = 0;
  unsigned unlocked_ = 0;  // the compressor's
  std::atomic<bool> stopped_ = false;
  std::thread thread_;
};

// The library reports an error by calling JpegErrorExit, which must not return.
struct Compressor {
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() { jpeg_destroy_compress(&info); }

  jpeg_compress_struct info = {};
  jpeg_error_mgr errors = {};
  std::jmp_buf onError;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(static_cast<Compressor*>(info->client_data)->onError, 1);
}

void reportError(Compressor& compressor) {
  const std::string cause = platform::lastSystemErrorText();
  switch (compressor.errors.msg_code) {
    case JERR_FILE_READ:
      ErrorOutput(error_key::kReadFile, cause.c_str());
      break;
    case JERR_FILE_WRITE:
      ErrorOutput(error_key::kWriteFile, cause.c_str());
      break;
    case JERR_OUT_OF_MEMORY:
      ErrorOutput(error_key::kNoMemory);
      break;
    default:
      ErrorOutput(error_key::kUnsupportedJpegFile);
  }
  compressor.errors.output_message(reinterpret_cast<j_common_ptr>(&compressor.info));
}

void describe(jpeg_compress_struct& info, const RasterSlab& bitmap) {
  const bool isColor = bitmap.Format() == ImageFormat::Rgb24;
  info.image_width = bitmap.Width();
  info.image_height = bitmap.Height();
  info.input_components = isColor ? 3 : 1;
  info.in_color_space = isColor ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = kLuminanceSampling;
  jpeg_set_quality(&info, kQuality, TRUE);
  info.density_unit = kDotsPerInch;
  info.X_density = info.Y_density = UINT16(bitmap.Resolution());
}

bool writeRows(jpeg_compress_struct& info, JpegRowFeeder& rows, ProgressRange* progress) {
  unsigned reported = 0;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rows.front());
    if (!row) return false;
    jpeg_write_scanlines(&info, &row, 1);
    rows.pop();

    const unsigned percent = info.next_scanline * 100 / info.image_height;
    if (progress && percent - reported >= kProgressStep) {
      reported = percent;
      if (!MapProgressRange(*progress, int(percent))) return false;
    }
  }
  return true;
}

// The library's errors jump back here, so nothing below holds an object with a destructor.
bool compress(Compressor& compressor, const RasterSlab& bitmap, JpegRowFeeder& rows,
              std::FILE* file, ProgressRange* progress) {
  jpeg_compress_struct& info = compressor.info;
  info.err = jpeg_std_error(&compressor.errors);
  info.client_data = &compressor;
  compressor.errors.error_exit = JpegErrorExit;
  if (setjmp(compressor.onError) != 0) {
    reportError(compressor);
    return false;
  }

  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  describe(info, bitmap);
  jpeg_start_compress(&info, TRUE);
  if (!writeRows(info, rows, progress)) return false;
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

bool write_JPEG_file(const std::string& path, const RasterSlab& bitmap, ProgressRange* progress) {
  if (bitmap.Format() != ImageFormat::Rgb24 && bitmap.Format() != ImageFormat::Gray8) return false;
  if (bitmap.Width() == 0 || bitmap.Height() == 0 || bitmap.BytesPerLine() == 0) return false;

  const platform::File file = platform::createFile(path);
  if (!file) {
    const std::string cause = platform::lastSystemErrorText();
    InfoOutput("can't open file : ", path.c_str());
    InfoOutput("error: ", cause.c_str());
    return false;
  }
  JpegRowFeeder rows(bitmap);
  Compressor compressor;
  return compress(compressor, bitmap, rows, file.get(), progress);
}

}  // namespace plugin
