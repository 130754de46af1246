// The node settings screen in the real program: opened from the main menu in
// a pseudo-terminal, typed into and toggled as a user would, saved with Done.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/drive_c_e2e.h"
#include "support/pty.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

// A BBS directory of our own: drive C is a temporary folder, the program
// directory C:\TARNVIK holds the demo's TARNVIK.DAT and nothing else, so the
// program writes its default TARNVIK.INI on the way in.
class NodeSettingsE2E : public DriveCE2E {
 protected:
  NodeSettingsE2E() { WithDemoDoorFile(); }
  std::string Ini() const { return Prog("TARNVIK.INI"); }
};

TEST_F(NodeSettingsE2E, SysopPathAndTypeFromTheMenuAreSaved) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  ASSERT_NE(Ini().find("bbs type=GAP\r\n"), std::string::npos) << Ini();

  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES (Page Up/Down to View)")) << p.Dump();
  // The art came through the terminal: a label on its grey plate, the
  // indicator in the red Node button.
  EXPECT_EQ(p.Text(6, 9, 8), "BBS Name");
  EXPECT_EQ(p.Cell(6, 9).fg, 1);
  EXPECT_EQ(p.Cell(6, 9).bg, 7);
  EXPECT_EQ(p.Text(16, 47, 6), "Node 1");
  EXPECT_EQ(p.Cell(16, 52).bg, 4);

  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("Enter Your BBS Name")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("to Toggle BBS TYPE")) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("PCBoard")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("Enter The Sysop's Name")) << p.Dump();
  p.Send("Ada Byron");
  ASSERT_TRUE(p.WaitFor("Ada Byron")) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Your BBS Version Number")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("Enter The DATA File For Your BBS")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("Enter the Drive and Path to DOOR.SYS for NODE 1")) << p.Dump();
  p.Send("c:\\pcb\\node1");
  ASSERT_TRUE(p.WaitFor("C:\\PCB\\NODE1")) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("COM PORT for NODE 1")) << p.Dump();
  EXPECT_EQ(p.Text(12, 26, 21), "C:\\PCB\\NODE1\\DOOR.SYS");
  for (const char* next : {"BAUD RATE for NODE 1", "PORT LOCK for NODE 1", "COM PORT BASE ADDRESS", "IRQ for NODE 1",
                           "to View NEXT NODE", "Hit [ENTER] or [CLICK MOUSE] to Exit"}) {
    p.Send(key::kDown);
    ASSERT_TRUE(p.WaitFor(next)) << p.Dump();
  }
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();

  std::string ini = Ini();
  for (const char* line : {"[BBS SETUP]\r\n", "bbs type=PCB\r\n", "bbs data=DOOR.SYS\r\n", "sysop=Ada Byron\r\n",
                           "nodes=1\r\n", "node1=C:\\PCB\\NODE1\\DOOR.SYS\r\n", "node1 baud=AUTO\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  EXPECT_TRUE(fs::exists(root / "TARNVIK" / "TARNVIK.BAK"));

  p.Send(key::kEsc);
  EXPECT_EQ(p.WaitExit(10), 0) << p.Dump();
}

TEST_F(NodeSettingsE2E, EscapeOnTheScreenQuitsWithoutSaving) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  std::string before = Ini();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitFor("Enter Your BBS Name")) << p.Dump();
  p.Send("Lost Board");
  ASSERT_TRUE(p.WaitFor("Lost Board")) << p.Dump();
  p.Send(key::kEsc);
  EXPECT_EQ(p.WaitExit(10), 0) << p.Dump();
  EXPECT_EQ(Ini(), before);
}

}  // namespace
}  // namespace tarn::test
