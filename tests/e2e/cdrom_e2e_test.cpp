// The CD-ROM editor end to end: the real program in a pseudo-terminal adds a
// record whose label is read from an ISO image mapped as drive E, saves, and
// the [CDROMS] section is on disk; the record without its drive shows
// OFFLINE whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

TEST(CdromE2E, RecordWithLabelFromIsoImageIsSaved) {
  // Drive C is a temporary folder holding C:\TARNVIK with the demo's door
  // list; drive E is a disc image labelled SHAREWARE95.
  TempDir tmp;
  const fs::path& root = tmp.path;
  fs::path prog = root / "TARNVIK";
  fs::create_directories(prog);
  fs::copy_file(fs::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", prog / "TARNVIK.DAT");

  TempDir discs;
  fs::path tree = discs.path / "disc";
  fs::create_directories(tree);
  std::ofstream(tree / "DATA").close();
  fs::path iso = discs.path / "disc.iso";
  std::string cmd = "genisoimage -quiet -V SHAREWARE95 -o '" + iso.string() + "' '" + tree.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  PtyOptions opt;
  opt.cwd = root.string();
  Pty p({"TITLE OFF", "SOUND OFF"},
        {"TARNVIK_DRIVE_C=" + root.string(), "TARNVIK=C:\\TARNVIK\\TARNVIK.INI",
         "TARNVIK_DRIVE_E=" + iso.string()},
        opt);
  ASSERT_TRUE(p.WaitFor("Add or Edit CDROM Filebase Information", 10)) << p.Dump();
  for (int i = 0; i < 3; ++i) p.Send(key::kDown);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("CDROM Configuration")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Drive Letter for this DISK")) << p.Dump();

  p.Send("e");
  ASSERT_TRUE(p.WaitFor("Drive E:")) << p.Dump();
  p.Send(key::kDown);  // Disk Number
  ASSERT_TRUE(p.WaitFor("for Next Disk")) << p.Dump();
  p.Send(key::kDown);  // Disk Title
  ASSERT_TRUE(p.WaitFor("of this disk")) << p.Dump();
  p.Send("Night Owl 12");
  p.Send(key::kDown);  // Path to Discwick Filebase
  ASSERT_TRUE(p.WaitFor("CDTYPE files")) << p.Dump();
  p.Send("e:\\discwick");
  p.Send(key::kDown);  // Disk Volume/Label
  ASSERT_TRUE(p.WaitFor("To Read Label")) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("SHAREWARE95")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("this CDROM")) << p.Dump();  // on to the access level
  p.Send("10");
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("DOWNLOAD files")) << p.Dump();
  p.Send("20");
  p.Send(key::kDown);  // CD Type: becomes A
  ASSERT_TRUE(p.WaitFor("Filebase Code for: Night Owl (CARRS), Storm-1")) << p.Dump();
  p.Send(key::kPadPlus);
  ASSERT_TRUE(p.WaitFor("Filebase Code for: Shareware Grab Bag")) << p.Dump();
  p.Send(key::kDown);  // Delete
  ASSERT_TRUE(p.WaitFor("CDROM RECORD 1")) << p.Dump();
  p.Send(key::kDown);  // Done
  ASSERT_TRUE(p.WaitFor("to Exit")) << p.Dump();
  p.Send(key::kEnter);

  ASSERT_TRUE(p.WaitFor("Add or Edit CDROM Filebase Information", 10)) << p.Dump();
  std::string ini = tmp.Read("TARNVIK/TARNVIK.INI");
  EXPECT_NE(ini.find("[CDROMS]\r\n"
                     "cdroms=1\r\n"
                     "volume=SHAREWARE95\r\n"
                     "cdrom name=Night Owl 12\r\n"
                     "cdrom drive letter=E\r\n"
                     "view directory level=10\r\n"
                     "download level=20\r\n"
                     "cdtype filepath=E:\\DISCWICK\r\n"
                     "cdtype=B\r\n"),
            std::string::npos)
      << ini;
  EXPECT_TRUE(fs::exists(prog / "TARNVIK.BAK"));

  p.Send(key::kEsc);
  EXPECT_EQ(p.WaitExit(15), 0);

  // The same record without a drive, as a door saves it: OFFLINE shown whole,
  // inside the frame, not as a drive called OFF.
  const std::string drive = "cdrom drive letter=E\r\n";
  ini.replace(ini.find(drive), drive.size(), "cdrom drive letter=OFFLINE\r\n");
  tmp.Write("TARNVIK/TARNVIK.INI", ini);
  Pty q({"TITLE OFF", "SOUND OFF"}, {"TARNVIK_DRIVE_C=" + root.string(), "TARNVIK=C:\\TARNVIK\\TARNVIK.INI"}, opt);
  ASSERT_TRUE(q.WaitFor("Add or Edit CDROM Filebase Information", 10)) << q.Dump();
  for (int i = 0; i < 3; ++i) q.Send(key::kDown);
  q.Send(key::kEnter);
  ASSERT_TRUE(q.WaitFor("Night Owl 12")) << q.Dump();
  EXPECT_EQ(q.Text(6, 43, 10), " OFFLINE: ") << q.Dump();
  EXPECT_NE(q.Text(6, 53, 20).find("Disk Number"), std::string::npos) << q.Dump();
  q.Send(key::kEsc);
  EXPECT_EQ(q.WaitExit(15), 0);
}

}  // namespace
}  // namespace tarn::test
