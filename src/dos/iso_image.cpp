/*
 * Reads the volume descriptor, directories and file data of an ISO 9660 image through libiso9660.
 * Open must succeed first: it fills the descriptor and the root entry, from which ReadDir gives
 * the entries of each level down. An entry carries its extents, the block runs on the disc, and
 * these are all that Read needs to find a file's bytes. The library handle lives in Impl and is
 * closed with the image.
 */
#include "dos/iso_image.h"

#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/unique_fd.h"

namespace tarn {

namespace {

constexpr size_t kBlock = ISO_BLOCKSIZE;
// A directory larger than this is taken as a damaged image.
constexpr uint32_t kMaxDirBytes = 16u << 20;

void DropMessage(cdio_log_level_t, const char*) {}

uint32_t Le32(const unsigned char* p) {
  // The top byte is widened to unsigned first; shifted as an int, a value of 0x80 or more would
  // overflow into the sign.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::tm DosEpoch() {
  std::tm t{};
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  return t;
}

// The recording time exactly as the disc holds it, as DOS reads it: the
// zone offset beside it is not applied, so every host time zone sees the
// same date and time.
std::tm RecordTime(const unsigned char* p) {
  iso9660_dtime_t d;
  static_assert(sizeof(d) == 7);
  std::memcpy(&d, p, 7);
  // A field out of range, such as month 0 in a blank record, gives 1 January 1980, the earliest
  // date DOS can hold.
  if (d.dt_month < 1 || d.dt_month > 12 || d.dt_day < 1 || d.dt_day > 31 || d.dt_hour > 23 ||
      d.dt_minute > 59 || d.dt_second > 59)
    return DosEpoch();
  std::tm t{};
  t.tm_year = d.dt_year;  // years since 1900, as in struct tm
  t.tm_mon = d.dt_month - 1;
  t.tm_mday = d.dt_day;
  t.tm_hour = d.dt_hour;
  t.tm_min = d.dt_minute;
  t.tm_sec = d.dt_second;
  return t;
}

// One directory record into an entry; false when the record is unusable.
bool ParseRecord(const unsigned char* r, size_t len, IsoEntry& e, unsigned char& flags) {
  // 33 fixed bytes and a name of at least one.
  if (len < 34) return false;
  size_t nameLen = r[32];
  if (33 + nameLen > len || nameLen == 0) return false;
  // The disc stores these numbers twice, little-endian first; only that half is read.
  e.extents = {{Le32(r + 2), Le32(r + 10)}};
  e.size = Le32(r + 10);
  e.time = RecordTime(r + 18);
  flags = r[25];
  e.dir = flags & 0x02;
  e.hidden = flags & 0x01;
  const char* name = reinterpret_cast<const char*>(r + 33);
  // The directory itself and its parent are recorded as the single bytes 0 and 1.
  if (nameLen == 1 && name[0] == 0) {
    e.name = ".";
  } else if (nameLen == 1 && name[0] == 1) {
    e.name = "..";
  } else {
    e.name.assign(name, nameLen);
    // "README.TXT;1" becomes "README.TXT", and "FOO.;1" becomes "FOO": the version must go first
    // to bring the dot to the end.
    size_t semi = e.name.find(';');
    if (semi != std::string::npos) e.name.resize(semi);
    if (!e.name.empty() && e.name.back() == '.') e.name.pop_back();
  }
  return true;
}

}  // namespace

void QuietCdio() {
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(DropMessage); });
}

struct IsoImage::Impl {
  iso9660_t* iso = nullptr;
  iso9660_pvd_t pvd{};
  ~Impl() {
    if (iso) iso9660_close(iso);
  }
};

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
IsoImage::~IsoImage() = default;

Result<std::unique_ptr<IsoImage>> IsoImage::Open(const std::string& path) {
  QuietCdio();
  std::unique_ptr<IsoImage> img(new IsoImage);
  img->impl_ = std::make_unique<Impl>();
  img->impl_->iso = iso9660_open(path.c_str());
  const unsigned char* root = reinterpret_cast<const unsigned char*>(&img->impl_->pvd.root_directory_record);
  unsigned char flags = 0;
  // The order matters: `root` points into pvd, which holds nothing until the descriptor has been
  // read.
  if (img->impl_->iso && iso9660_ifs_read_pvd(img->impl_->iso, &img->impl_->pvd) &&
      ParseRecord(root, 34, img->root_, flags)) {
    img->root_.dir = true;
    img->root_.name.clear();
    return img;
  }
  // libiso9660 does not say why: a file that reads is no image, else the
  // read's own error.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char probe;
  // An empty file reads 0 bytes without an error, so it too is reported as no image.
  if (!fd || ::pread(fd.get(), &probe, 1, 0) < 0) return Failure(errno);
  return Failure(kNoIso9660);
}

std::string IsoImage::VolumeId() const {
  const char* raw = impl_->pvd.volume_id;
  // The field has a fixed width and need not end in a NUL, so its length is given.
  std::string id(raw, sizeof(impl_->pvd.volume_id));
  size_t nul = id.find('\0');
  if (nul != std::string::npos) id.resize(nul);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

Result<std::vector<IsoEntry>> IsoImage::ReadDir(const IsoEntry& dir) const {
  std::vector<IsoEntry> out;
  if (dir.extents.empty()) return Failure(EIO);
  uint32_t bytes = dir.extents[0].size;
  // Checked before the buffer is allocated, so a damaged size cannot ask for gigabytes.
  if (bytes > kMaxDirBytes) return Failure(EIO);
  // Rounded up to whole blocks: 3000 bytes take 2 blocks, 4096 bytes.
  size_t blocks = (bytes + kBlock - 1) / kBlock;
  std::vector<unsigned char> buf(blocks * kBlock);
  if (blocks == 0) return out;
  long got = iso9660_iso_seek_read(impl_->iso, buf.data(), dir.extents[0].lsn, static_cast<long>(blocks));
  if (got < static_cast<long>(blocks * kBlock)) return Failure(EIO);
  bool continued = false;  // the previous record said "more extents follow"
  for (size_t off = 0; off < bytes;) {
    size_t len = buf[off];
    if (len == 0) {  // records never cross a block; the rest of this one is padding
      off = (off / kBlock + 1) * kBlock;
      continue;
    }
    // Keeps ParseRecord inside the buffer, which ends on a block boundary: a 40-byte record at
    // 2040 would end at 2080 and is refused.
    if (off % kBlock + len > kBlock) return Failure(EIO);
    IsoEntry e;
    unsigned char flags = 0;
    if (!ParseRecord(&buf[off], len, e, flags)) return Failure(EIO);
    // A file too big for one extent has several records in a row under one name; they are joined
    // into one entry with the sizes added up.
    if (continued && !out.empty() && out.back().name == e.name) {
      out.back().extents.push_back(e.extents[0]);
      out.back().size += e.size;
    } else {
      out.push_back(std::move(e));
    }
    continued = flags & 0x80;
    off += len;
  }
  return out;
}

Result<size_t> IsoImage::Read(const IsoEntry& file, uint64_t offset, char* buf, size_t n) const {
  size_t done = 0;
  unsigned char block[kBlock];
  uint64_t base = 0;
  for (const IsoExtent& x : file.extents) {
    // base is the file position where this extent starts. Extents that end at or before offset are
    // passed over, so offset is never below base here.
    while (n > 0 && offset < base + x.size) {
      uint64_t within = offset - base;
      lsn_t lsn = static_cast<lsn_t>(x.lsn + within / kBlock);
      if (iso9660_iso_seek_read(impl_->iso, block, lsn, 1) < static_cast<long>(kBlock)) return Failure(EIO);
      size_t from = within % kBlock;
      // The least of what is left in the block, the request and the extent. At offset 5000 of a
      // 6000-byte extent, block 2 is read from byte 904, and 1000 bytes are taken though the block
      // has 1144 left.
      size_t take = static_cast<size_t>(std::min<uint64_t>({static_cast<uint64_t>(kBlock - from), static_cast<uint64_t>(n), x.size - within}));
      std::memcpy(buf + done, block + from, take);
      done += take;
      offset += take;
      n -= take;
    }
    base += x.size;
  }
  // Less than n when the file ends first, and 0 from its end on.
  return done;
}

}  // namespace tarn
