#include "disc/iso_image.h"

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
  if (len < 34) return false;
  size_t nameLen = r[32];
  if (33 + nameLen > len || nameLen == 0) return false;
  e.extents = {{Le32(r + 2), Le32(r + 10)}};
  e.size = Le32(r + 10);
  e.time = RecordTime(r + 18);
  flags = r[25];
  e.dir = flags & 0x02;
  e.hidden = flags & 0x01;
  const char* name = reinterpret_cast<const char*>(r + 33);
  if (nameLen == 1 && name[0] == 0) {
    e.name = e.ident = ".";
  } else if (nameLen == 1 && name[0] == 1) {
    e.name = e.ident = "..";
  } else {
    e.ident.assign(name, nameLen);
    e.ident = e.ident.substr(0, e.ident.find('\0'));
    e.name.assign(name, nameLen);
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

namespace {

// The sector layouts DOSBox reads a plain image file in, tried in its
// order: the size of a sector on file and where its 2048 data bytes start.
struct Layout {
  uint32_t sectorSize, header;
};
constexpr Layout kLayouts[] = {{2048, 0}, {2352, 16}, {2336, 24}, {2352, 24}};

bool IsPvd(const unsigned char* b) { return b[0] == 1 && std::memcmp(b + 1, "CD001", 5) == 0 && b[6] == 1; }

// The first layout whose sector 16 holds a primary volume descriptor, that
// sector left in `block`; none when no layout has one.
const Layout* FindLayout(int fd, unsigned char* block) {
  for (const Layout& l : kLayouts)
    if (::pread(fd, block, kBlock, static_cast<off_t>(16 * l.sectorSize + l.header)) == static_cast<ssize_t>(kBlock) &&
        IsPvd(block))
      return &l;
  return nullptr;
}

// A text file naming a FILE and a TRACK, which DOSBox would read as a CUE sheet.
bool LooksLikeCue(int fd) {
  char buf[4096];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n <= 0 || std::memchr(buf, 0, static_cast<size_t>(n))) return false;
  std::string text(buf, static_cast<size_t>(n));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text.find("FILE") != std::string::npos && text.find("TRACK") != std::string::npos;
}


}  // namespace

struct IsoImage::Impl {
  iso9660_t* iso = nullptr;  // 2048-byte sectors
  CdIo_t* cd = nullptr;      // a CUE sheet
  UniqueFd fd;               // another layout
  Layout layout{2048, 0};
  iso9660_pvd_t pvd{};
  ~Impl() {
    if (iso) iso9660_close(iso);
    if (cd) cdio_destroy(cd);
  }
  // `blocks` data sectors from `lsn`; false on a read error.
  bool Read(uint32_t lsn, unsigned char* buf, size_t blocks) const {
    if (iso) return iso9660_iso_seek_read(iso, buf, lsn, static_cast<long>(blocks)) >= static_cast<long>(blocks * kBlock);
    if (cd) return cdio_read_data_sectors(cd, buf, lsn, kBlock, static_cast<uint32_t>(blocks)) == DRIVER_OP_SUCCESS;
    for (size_t i = 0; i < blocks; ++i) {
      off_t at = static_cast<off_t>(lsn + i) * layout.sectorSize + layout.header;
      if (::pread(fd.get(), buf + i * kBlock, kBlock, at) != static_cast<ssize_t>(kBlock)) return false;
    }
    return true;
  }
};

IsoImage::~IsoImage() = default;

Result<std::unique_ptr<IsoImage>> IsoImage::Open(const std::string& path) {
  QuietCdio();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char probe;
  if (!fd || ::pread(fd.get(), &probe, 1, 0) < 0) return Failure(errno);
  std::unique_ptr<IsoImage> img(new IsoImage);
  img->impl_ = std::make_unique<Impl>();
  Impl& im = *img->impl_;
  unsigned char block[kBlock];
  if (LooksLikeCue(fd.get())) {
    im.cd = cdio_open_cue(path.c_str());
    if (!im.cd || !im.Read(ISO_PVD_SECTOR, block, 1) || !IsPvd(block)) return Failure(kNoIso9660);
  } else {
    const Layout* found = FindLayout(fd.get(), block);
    if (!found) return Failure(kNoIso9660);
    im.layout = *found;
    if (found->sectorSize == kBlock) {
      im.iso = iso9660_open(path.c_str());
      if (!im.iso || !im.Read(ISO_PVD_SECTOR, block, 1)) return Failure(kNoIso9660);
    } else {
      im.fd = std::move(fd);
    }
  }
  std::memcpy(&im.pvd, block, sizeof im.pvd);
  const unsigned char* root = reinterpret_cast<const unsigned char*>(&im.pvd.root_directory_record);
  unsigned char flags = 0;
  if (!ParseRecord(root, 34, img->root_, flags)) return Failure(kNoIso9660);
  img->root_.dir = true;
  img->root_.name.clear();
  img->root_.ident.clear();
  return img;
}

CdImageKind ProbeIsoImage(const std::string& path, std::string* why) {
  QuietCdio();
  if (why) why->clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return CdImageKind::None;
  bool cue = LooksLikeCue(fd.get());
  unsigned char block[kBlock];
  bool pvd = FindLayout(fd.get(), block) != nullptr;
  fd.reset();  // only read
  if (!cue && !pvd) return CdImageKind::None;
  if (IsoImage::Open(path)) return CdImageKind::Readable;
  if (cue) {
    CdIo_t* cd = cdio_open_cue(path.c_str());
    if (!cd) {
      if (why) *why = "a CUE sheet that libcdio cannot read (" + path + ")";
      return CdImageKind::Unreadable;
    }
    bool data = false;
    track_t first = cdio_get_first_track_num(cd), count = cdio_get_num_tracks(cd);
    for (track_t t = first; t != CDIO_INVALID_TRACK && t < first + count; ++t)
      data = data || cdio_get_track_format(cd, t) != TRACK_FORMAT_AUDIO;
    cdio_destroy(cd);
    if (data) return CdImageKind::None;  // a data track without a file system: DOSBox refuses it
    if (why) *why = "an audio CD, which holds no files (" + path + ")";
    return CdImageKind::Unreadable;
  }
  if (why) *why = "a CD image whose directories TARNSET cannot read (" + path + ")";
  return CdImageKind::Unreadable;
}

std::string IsoImage::VolumeId() const {
  const char* raw = impl_->pvd.volume_id;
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
  if (bytes > kMaxDirBytes) return Failure(EIO);
  size_t blocks = (bytes + kBlock - 1) / kBlock;
  std::vector<unsigned char> buf(blocks * kBlock);
  if (blocks == 0) return out;
  if (!impl_->Read(dir.extents[0].lsn, buf.data(), blocks)) return Failure(EIO);
  bool continued = false;  // the previous record said "more extents follow"
  for (size_t off = 0; off < bytes;) {
    size_t len = buf[off];
    if (len == 0) {  // records never cross a block; the rest of this one is padding
      off = (off / kBlock + 1) * kBlock;
      continue;
    }
    if (off % kBlock + len > kBlock) return Failure(EIO);
    IsoEntry e;
    unsigned char flags = 0;
    if (!ParseRecord(&buf[off], len, e, flags)) return Failure(EIO);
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
    while (n > 0 && offset < base + x.size) {
      uint64_t within = offset - base;
      if (!impl_->Read(static_cast<uint32_t>(x.lsn + within / kBlock), block, 1)) return Failure(EIO);
      size_t from = within % kBlock;
      size_t take = static_cast<size_t>(std::min<uint64_t>({static_cast<uint64_t>(kBlock - from), static_cast<uint64_t>(n), x.size - within}));
      std::memcpy(buf + done, block + from, take);
      done += take;
      offset += take;
      n -= take;
    }
    base += x.size;
  }
  return done;
}

}  // namespace tarn
