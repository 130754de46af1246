// The terminal input decoder as tables: what each terminal sends for a key,
// read whole, byte by byte and split across slow reads.
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/keys.h"

namespace tarn {
namespace {

// Drives KeyDecoder with literal byte strings and compares the decoded events as text. Show
// renders a key as {ascii,scan} and a mouse event as row, column, button and flags, and expected
// keys go through the same Show, so a mismatch prints readably. CheckTable decodes a Case in one
// read and again in one-byte reads, and wants the same keys both ways. Time is a plain number of
// seconds handed to Feed and Expire, so the timing tests run without sleeping. Events collect in
// the caller's vector across calls.
std::string Show(const std::vector<TermEvent>& ev) {
  std::ostringstream o;
  for (const auto& e : ev) {
    if (e.kind == TermEvent::Kind::Key)
      o << "{" << int(e.key.ascii) << "," << int(e.key.scan) << "}";
    else
      o << "[mouse " << e.mouse.row << "," << e.mouse.col << " b" << e.mouse.button
        << (e.mouse.release ? " up" : "") << (e.mouse.motion ? " move" : "") << (e.mouse.wheel ? " wheel" : "")
        << "]";
  }
  return o.str();
}

// Renders like Expected but takes a braced list, so an assertion can name its keys inline without
// building a vector.
std::string Keys(std::initializer_list<PcKey> keys) {
  std::vector<TermEvent> ev;
  for (PcKey k : keys) ev.push_back(TermEvent{TermEvent::Kind::Key, k, {}});
  return Show(ev);
}

// Makes input readable in a failure trace: the bytes 1b 5b 41 print as ESC[A, and other control or
// non-ASCII bytes print as hex, so the trace does not act on the terminal that shows it.
std::string Bytes(std::string_view s) {
  std::ostringstream o;
  // Read as unsigned, the byte 0x80 is 128 and prints as \x80; a signed char would widen to a
  // negative int and print as \xffffff80.
  for (unsigned char c : s) {
    if (c == 27) o << "ESC";
    else if (c < 32 || c >= 127) o << "\\x" << std::hex << int(c) << std::dec;
    else o << c;
  }
  return o.str();
}

// All at once, then long silence.
std::vector<TermEvent> Decode(std::string_view bytes, DecoderOptions opt = {}) {
  KeyDecoder d(opt);
  std::vector<TermEvent> out;
  d.Feed(bytes, 0, out);
  d.Expire(0, out);
  // 100 s is past both the 0.1 s Escape delay and the 1 s limit for unfinished sequences, so
  // whatever Feed left pending is settled here: a lone ESC becomes the Escape key, a partial
  // sequence disappears.
  d.Expire(100, out);
  return out;
}

// One byte per read, 1 ms apart, with Expire after each read as the host does.
std::vector<TermEvent> DecodeByteByByte(std::string_view bytes, DecoderOptions opt = {}) {
  KeyDecoder d(opt);
  std::vector<TermEvent> out;
  double t = 0;
  for (char c : bytes) {
    // The view points at this pass's own c, so the decoder has to keep unfinished input in its own
    // state between calls.
    d.Feed(std::string_view(&c, 1), t, out);
    d.Expire(t, out);
    // The steps must stay short of the time limits. The longest table entry has 504 bytes and so
    // ends at 0.503 s, before the 1 s at which an unfinished sequence is dropped.
    t += 0.001;
  }
  d.Expire(100, out);
  return out;
}

// One table row. An empty keys list means the bytes must be consumed without producing an event;
// bytes is a std::string so that it can hold a NUL, as the ctrl+space row needs.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<PcKey> keys;
};

std::string Expected(const std::vector<PcKey>& keys) {
  std::vector<TermEvent> ev;
  for (PcKey k : keys) ev.push_back(TermEvent{TermEvent::Kind::Key, k, {}});
  return Show(ev);
}

void CheckTable(const std::vector<Case>& table, DecoderOptions opt = {}) {
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.what) + ": " + Bytes(c.bytes));
    EXPECT_EQ(Show(Decode(c.bytes, opt)), Expected(c.keys)) << "read whole";
    EXPECT_EQ(Show(DecodeByteByByte(c.bytes, opt)), Expected(c.keys)) << "byte by byte";
  }
}

// Members are {ascii, scan}. An ascii of 0 marks a key without a character, which the scan code
// alone identifies, so Shift+Tab {0,15} stays distinct from Tab {9,15}.
constexpr PcKey kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77};
constexpr PcKey kHome{0, 71}, kEnd{0, 79}, kPgUp{0, 73}, kPgDn{0, 81};
constexpr PcKey kIns{0, 82}, kDel{0, 83}, kCtrlLeft{0, 115}, kCtrlRight{0, 116};
constexpr PcKey kEsc{27, 1}, kEnter{13, 28}, kBack{8, 14}, kTab{9, 15};
constexpr PcKey kPadPlus{'+', 78}, kPadMinus{'-', 74};
// Function key scan codes come in two runs: F1 to F10 are 59 to 68, then F11 and F12 jump to 133
// and 134 (122 + 11 and 122 + 12).
PcKey F(int n) { return PcKey{0, static_cast<uint8_t>(n <= 10 ? 58 + n : 122 + n)}; }

// The number after the semicolon is one plus a modifier mask with Shift 1, Alt 2 and Ctrl 4. In
// ESC [1;6D, 6 - 1 = 5 is Ctrl and Shift, which must give the same code as Ctrl alone. In the meta
// ESC row the first ESC is absorbed and a plain Up remains, although ESC ESC with nothing after it
// is two Escape keys.
TEST(KeyDecoder, CursorAndEditingKeysOfEveryTerminalFamily) {
  CheckTable({
      // xterm, VTE, libvterm, tmux and screen in normal cursor mode
      {"xterm up", "\x1b[A", {kUp}},
      {"xterm down", "\x1b[B", {kDown}},
      {"xterm right", "\x1b[C", {kRight}},
      {"xterm left", "\x1b[D", {kLeft}},
      {"xterm home", "\x1b[H", {kHome}},
      {"xterm end", "\x1b[F", {kEnd}},
      // SS3 arrows: in the normal cursor-key mode the host sets, PuTTY's
      // Ctrl+Left/Right; Up and Down stay themselves
      {"ss3 up", "\x1bOA", {kUp}},
      {"ss3 down", "\x1bOB", {kDown}},
      {"putty ctrl+right", "\x1bOC", {kCtrlRight}},
      {"putty ctrl+left", "\x1bOD", {kCtrlLeft}},
      {"ss3 home", "\x1bOH", {kHome}},
      {"ss3 end", "\x1bOF", {kEnd}},
      // VT220, Linux console, tmux, screen, rxvt
      {"vt220 home", "\x1b[1~", {kHome}},
      {"vt220 insert", "\x1b[2~", {kIns}},
      {"vt220 delete", "\x1b[3~", {kDel}},
      {"vt220 end", "\x1b[4~", {kEnd}},
      {"page up", "\x1b[5~", {kPgUp}},
      {"page down", "\x1b[6~", {kPgDn}},
      {"rxvt home", "\x1b[7~", {kHome}},
      {"rxvt end", "\x1b[8~", {kEnd}},
      // Ctrl+arrows: xterm/tmux, old xterm, rxvt
      {"xterm ctrl+left", "\x1b[1;5D", {kCtrlLeft}},
      {"xterm ctrl+right", "\x1b[1;5C", {kCtrlRight}},
      {"old xterm ctrl+left", "\x1b[5D", {kCtrlLeft}},
      {"old xterm ss3 ctrl+right", "\x1bO5C", {kCtrlRight}},
      {"rxvt ctrl+left", "\x1bOd", {kCtrlLeft}},
      {"rxvt ctrl+right", "\x1bOc", {kCtrlRight}},
      {"xterm ctrl+shift+left", "\x1b[1;6D", {kCtrlLeft}},
      {"xterm ctrl+home", "\x1b[1;5H", {PcKey{0, 119}}},
      {"xterm ctrl+page down", "\x1b[6;5~", {PcKey{0, 118}}},
      {"rxvt ctrl+delete", "\x1b[3^", {PcKey{0, 147}}},
      // Shift only changes nothing on the PC's grey keys
      {"xterm shift+up", "\x1b[1;2A", {kUp}},
      {"rxvt shift+up", "\x1b[a", {kUp}},
      {"rxvt shift+insert", "\x1b[2$", {kIns}},
      {"xterm alt+down", "\x1b[1;3B", {PcKey{0, 160}}},
      {"rxvt alt+up (meta ESC)", "\x1b\x1b[A", {kUp}},
      {"shift+tab", "\x1b[Z", {PcKey{0, 15}}},
  });
}

// The tilde numbers have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23, so one fixed
// offset cannot map them. With a modifier the key takes another scan code altogether: Shift+F1 is
// 84 where F1 is 59.
TEST(KeyDecoder, FunctionKeys) {
  CheckTable({
      {"xterm F1", "\x1bOP", {F(1)}},
      {"xterm F2", "\x1bOQ", {F(2)}},
      {"xterm F3", "\x1bOR", {F(3)}},
      {"xterm F4", "\x1bOS", {F(4)}},
      {"vt220 F1", "\x1b[11~", {F(1)}},
      {"vt220 F4", "\x1b[14~", {F(4)}},
      {"F5", "\x1b[15~", {F(5)}},
      {"F6", "\x1b[17~", {F(6)}},
      {"F10", "\x1b[21~", {F(10)}},
      {"F11", "\x1b[23~", {F(11)}},
      {"F12", "\x1b[24~", {F(12)}},
      {"linux F1", "\x1b[[A", {F(1)}},
      {"linux F5", "\x1b[[E", {F(5)}},
      {"xterm shift+F1", "\x1b[1;2P", {PcKey{0, 84}}},
      {"xterm ctrl+F5", "\x1b[15;5~", {PcKey{0, 98}}},
      {"xterm alt+F12", "\x1b[24;3~", {PcKey{0, 140}}},
  });
}

// A byte does not say which physical key sent it, so some choices are fixed here. CR is Enter but
// LF is Ctrl+J, DEL and BS are both Backspace, and plus and minus get the keypad's scan codes 78
// and 74. Upper and lower case share a scan code and differ in ascii.
TEST(KeyDecoder, ControlAndPlainBytes) {
  CheckTable({
      {"enter", "\r", {kEnter}},
      {"ctrl+j", "\n", {PcKey{10, 36}}},
      {"backspace (DEL)", "\x7f", {kBack}},
      {"backspace (BS)", "\x08", {kBack}},
      {"tab", "\t", {kTab}},
      {"ctrl+a", "\x01", {PcKey{1, 30}}},
      {"ctrl+y", "\x19", {PcKey{25, 21}}},
      {"ctrl+z", "\x1a", {PcKey{26, 44}}},
      {"ctrl+c is a key in raw mode", "\x03", {PcKey{3, 46}}},
      {"ctrl+space", std::string("\0", 1), {PcKey{0, 3}}},
      {"ctrl+backslash", "\x1c", {PcKey{28, 43}}},
      {"space", " ", {PcKey{32, 57}}},
      {"d", "d", {PcKey{'d', 32}}},
      {"D", "D", {PcKey{'D', 32}}},
      {"digits", "09", {PcKey{'0', 11}, PcKey{'9', 10}}},
      {"equals stays main", "=", {PcKey{'=', 13}}},
      {"underscore stays main", "_", {PcKey{'_', 12}}},
      {"plus counts as keypad", "+", {kPadPlus}},
      {"minus counts as keypad", "-", {kPadMinus}},
      {"tilde", "~", {PcKey{'~', 41}}},
      {"text", "Ab1", {PcKey{'A', 30}, PcKey{'b', 48}, PcKey{'1', 2}}},
  });
}

TEST(KeyDecoder, TypedBytesForTestHosts) {
  for (int b = 0; b < 128; ++b) {
    // ESC is left out because the decoder turns it into the Escape key once time passes, while
    // KeyForTypedByte gives no value for it, as checked after the loop.
    if (b == 27) continue;
    // The count-and-character constructor keeps byte 0 as a string of length one; built from a C
    // string it would be empty.
    std::string one(1, static_cast<char>(b));
    auto ev = Decode(one);
    // Must be an ASSERT, since the next line reads ev[0].
    ASSERT_EQ(ev.size(), 1u) << b;
    EXPECT_EQ(KeyForTypedByte(static_cast<uint8_t>(b)), ev[0].key) << b;
  }
  EXPECT_FALSE(KeyForTypedByte(27).has_value());
  EXPECT_FALSE(KeyForTypedByte(200).has_value());
}

TEST(KeyDecoder, ApplicationKeypad) {
  CheckTable({
      {"keypad plus", "\x1bOk", {kPadPlus}},
      {"keypad minus", "\x1bOm", {kPadMinus}},
      {"keypad enter", "\x1bOM", {kEnter}},
      {"keypad star", "\x1bOj", {PcKey{'*', 55}}},
      {"keypad slash", "\x1bOo", {PcKey{'/', 53}}},
      {"keypad point keeps the main code", "\x1bOn", {PcKey{'.', 52}}},
      {"keypad 0", "\x1bOp", {PcKey{'0', 11}}},
      {"keypad 8 is a digit, not Up", "\x1bOx", {PcKey{'8', 9}}},
      {"keypad equals", "\x1bOX", {PcKey{'=', 13}}},
      {"keypad 5 without numlock", "\x1bOE", {}},
      {"linux keypad plus", "\x1bOl", {kPadPlus}},
  });
  // The same bytes change meaning with this option: ESC O S is F4 by default and keypad minus
  // here. F1 still gets through because this console sends it as ESC [[A.
  DecoderOptions linux;
  linux.linuxConsole = true;
  CheckTable({
                 {"linux keypad minus", "\x1bOS", {kPadMinus}},
                 {"linux keypad star", "\x1bOR", {PcKey{'*', 55}}},
                 {"linux numlock", "\x1bOP", {}},
                 {"linux F1 still", "\x1b[[A", {F(1)}},
             },
             linux);
}

// PuTTY's defaults: application keypad (its top row as the Linux console's),
// F-keys as ESC [ n ~, Ctrl+arrows as SS3 in normal cursor mode. Known by
// TERM=putty, or by its answer to the secondary device attributes query
// under TERM=xterm.
TEST(KeyDecoder, PuttysDefaultKeys) {
  // Shared table, so that the keypad and the SS3 arrows are checked under one set of options.
  // NumLock yields no event rather than F1.
  const std::vector<Case> putty = {
      {"keypad plus", "\x1bOl", {kPadPlus}},
      {"keypad minus", "\x1bOS", {kPadMinus}},
      {"keypad slash", "\x1bOQ", {PcKey{'/', 53}}},
      {"keypad star", "\x1bOR", {PcKey{'*', 55}}},
      {"numlock", "\x1bOP", {}},
      {"F1", "\x1b[11~", {F(1)}},
      {"F4", "\x1b[14~", {F(4)}},
      {"ctrl+left", "\x1bOD", {kCtrlLeft}},
      {"ctrl+right", "\x1bOC", {kCtrlRight}},
      {"left", "\x1b[D", {kLeft}},
      {"right", "\x1b[C", {kRight}},
  };
  DecoderOptions byTerm;
  byTerm.putty = true;
  CheckTable(putty, byTerm);
  // TERM=xterm: F4 until the answer says PuTTY, then keypad minus.
  EXPECT_EQ(Show(Decode("\x1bOS")), Keys({F(4)}));
  // The reply itself yields no key but changes how the same decoder reads what follows: ESC O S
  // turns from F4 into minus, and ESC O Q from F2 into slash.
  EXPECT_EQ(Show(Decode("\x1b[>0;136;0c\x1bOS\x1bOQ")), Keys({kPadMinus, PcKey{'/', 53}}));
  // The switch must also work when the reply arrives in pieces, one byte per read.
  EXPECT_EQ(Show(DecodeByteByByte("\x1b[>0;136;0c\x1bOS")), Keys({kPadMinus}));
  // xterm's own answer (VT420, patch 379) and screen's change nothing.
  EXPECT_EQ(Show(Decode("\x1b[>41;379;0c\x1bOS")), Keys({F(4)}));
  EXPECT_EQ(Show(Decode("\x1b[>83;40900;0c\x1bOS")), Keys({F(4)}));
}

// Alt clears the ascii part and keeps the letter's scan code: x is {120,45} and Alt+x is {0,45}.
// Digits differ, as Alt+1 is 120 and not the plain key's 2. A control byte after ESC is not an Alt
// key, so both are reported.
TEST(KeyDecoder, AltKeysAsThePcReportsThem) {
  // The literals are split after \x1b because a hex escape takes in all hex digits that follow;
  // written together, D or 1 would become part of the number.
  CheckTable({
      {"alt+x", "\x1bx", {PcKey{0, 45}}},
      {"alt+D", "\x1b" "D", {PcKey{0, 32}}},
      {"alt+1", "\x1b" "1", {PcKey{0, 120}}},
      {"alt+backspace", "\x1b\x7f", {PcKey{0, 14}}},
      {"alt+punctuation has no code", "\x1b!", {}},
      {"escape then ctrl+a", "\x1b\x01", {kEsc, PcKey{1, 30}}},
  });
}

// Recovery rules: an unknown but complete sequence vanishes up to and including its final byte, so
// the flood's closing A is not typed and z is the next key. A control byte or a new ESC inside a
// CSI abandons it and still counts itself, which gives Enter and Down here. A cut-off UTF-8
// character loses its lead byte but not the ASCII byte after it.
TEST(KeyDecoder, GarbageAndRepliesAreDroppedWhole) {
  CheckTable({
      {"unknown CSI final", "\x1b[99x", {}},
      {"unknown tilde number", "\x1b[99~", {}},
      {"device attributes reply", "\x1b[?1;2c", {}},
      {"secondary DA reply", "\x1b[>41;330;0c", {}},
      {"mode report", "\x1b[?1049;1$y", {}},
      {"focus in", "\x1b[I", {}},
      {"OSC colour reply (BEL)", "\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"OSC reply (ST)", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {}},
      {"DCS reply", "\x1bP1$r0m\x1b\\", {}},
      {"unknown SS3", "\x1bOz", {}},
      {"garbage then a key", "\x1b[12;;;;;q" "a", {PcKey{'a', 30}}},
      {"broken CSI then enter", "\x1b[12\r", {kEnter}},
      {"CSI broken by a new sequence", "\x1b[1;\x1b[B", {kDown}},
      {"parameter flood", "\x1b[" + std::string(500, '1') + "A" "z", {PcKey{'z', 44}}},
      {"stray UTF-8 continuation", "\x80\xbf" "a", {PcKey{'a', 30}}},
      {"invalid lead bytes", "\xc0\xc1\xf5\xff", {}},
      {"overlong slash", "\xc0\xaf", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"truncated UTF-8 then key", "\xc3" "a", {PcKey{'a', 30}}},
  });
}

// Characters beyond ASCII carry their CP437 code as ascii and a scan code of 0, so U+00E9 arrives
// as {0x82,0}. A character without a CP437 equivalent is dropped whole, with no substitute.
TEST(KeyDecoder, Utf8BecomesCp437OrNothing) {
  CheckTable({
      {"e acute", "\xc3\xa9", {PcKey{0x82, 0}}},
      {"u umlaut", "\xc3\xbc", {PcKey{0x81, 0}}},
      {"pound", "\xc2\xa3", {PcKey{0x9C, 0}}},
      {"full block", "\xe2\x96\x88", {PcKey{0xDB, 0}}},
      {"nbsp", "\xc2\xa0", {PcKey{0xFF, 0}}},
      {"euro is not in CP437", "\xe2\x82\xac", {}},
      {"emoji", "\xf0\x9f\x98\x80", {}},
      {"C1 control", "\xc2\x85", {}},
      {"mixed", "a\xc3\xa9" "b", {PcKey{'a', 30}, PcKey{0x82, 0}, PcKey{'b', 48}}},
  });
  DecoderOptions cp437;
  // With UTF-8 off a high byte is already the CP437 code and passes straight through; with it on,
  // a lone 0x82 would be a stray continuation byte and vanish.
  cp437.utf8 = false;
  CheckTable({{"cp437 terminal sends bytes", "\x82\xdb", {PcKey{0x82, 0}, PcKey{0xDB, 0}}}}, cp437);
}

// --- Escape timing ------------------------------------------------------

TEST(KeyDecoder, LoneEscapeIsDecidedAfterTheDelay) {
  KeyDecoder d;  // 100 ms
  std::vector<TermEvent> out;
  d.Feed("\x1b", 10.0, out);
  d.Expire(10.0, out);
  // At 99 ms the ESC may still be the start of a sequence, so nothing is reported yet.
  d.Expire(10.099, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_DOUBLE_EQ(*d.Deadline(), 10.1);
  // The limit is inclusive: an Expire at exactly the deadline emits the key, so a host that wakes
  // at that time need not wait again.
  d.Expire(10.1, out);
  EXPECT_EQ(Show(out), Keys({kEsc}));
  // Once the key is out there is nothing left to wait for, and the deadline is empty again.
  EXPECT_FALSE(d.Deadline().has_value());
}

TEST(KeyDecoder, EscapeDelayIsSettable) {
  DecoderOptions opt;
  opt.escDelay = 0.5;
  KeyDecoder d(opt);
  std::vector<TermEvent> out;
  d.Feed("\x1b", 0, out);
  // Under the default 0.1 s this call would already have reported Escape, and the [B that follows
  // would have been typed as text.
  d.Expire(0.3, out);
  d.Feed("[B", 0.4, out);  // arrived late, still within the longer delay
  d.Expire(5, out);
  EXPECT_EQ(Show(out), Keys({kDown}));
}

TEST(KeyDecoder, EscapeFollowedQuicklyByASequenceIsThatKey) {
  KeyDecoder d;
  std::vector<TermEvent> out;
  d.Feed("\x1b", 0, out);
  d.Expire(0.05, out);
  d.Feed("[A", 0.06, out);
  d.Expire(1, out);
  EXPECT_EQ(Show(out), Keys({kUp}));
}

TEST(KeyDecoder, SequenceSplitBySlowLinkNeverBecomesEscape) {
  // The first byte after ESC commits it to being a sequence: no delay after
  // that turns it into the Escape key, and none of its bytes gets typed.
  struct Split {
    std::string head, tail;
    std::vector<PcKey> keys;
  };
  const std::vector<Split> splits = {
      {"\x1b[", "A", {kUp}},
      {"\x1bO", "B", {kDown}},
      {"\x1b[1;", "5D", {kCtrlLeft}},
      {"\x1b[<0;10", ";5M", {}},
      {"\x1b[[", "B", {F(2)}},
      {"\x1b[M", " !!", {}},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(Bytes(s.head) + " | " + Bytes(s.tail));
    KeyDecoder d;
    std::vector<TermEvent> out;
    d.Feed(s.head, 0, out);
    // 0.5 s lies between the Escape delay and the 1 s limit at which a partial sequence is
    // discarded, so the tail must still complete it.
    d.Expire(0.5, out);  // far past the Escape delay
    d.Feed(s.tail, 0.6, out);
    d.Expire(100, out);
    // The two mouse rows do produce mouse events, so these are filtered out and the comparison
    // shows whether stray bytes were typed as keys.
    std::vector<TermEvent> keys;
    for (auto& e : out)
      if (e.kind == TermEvent::Kind::Key) keys.push_back(e);
    EXPECT_EQ(Show(keys), Expected(s.keys));
  }
}

TEST(KeyDecoder, StaleUnfinishedSequenceIsDroppedNotTyped) {
  KeyDecoder d;
  std::vector<TermEvent> out;
  d.Feed("\x1b[1;", 0, out);
  // Unlike a lone ESC, a started sequence gets a full second: it is still pending at 0.99 and gone
  // at 1.0.
  d.Expire(0.99, out);
  EXPECT_TRUE(d.Pending());
  d.Expire(1.0, out);
  EXPECT_FALSE(d.Pending());
  // A plain x shows that the decoder is back in its starting state; had the parameters survived, x
  // would have ended that sequence and been swallowed.
  d.Feed("x", 5, out);
  EXPECT_EQ(Show(out), Keys({PcKey{'x', 45}}));
}

// An ESC followed by another ESC is not an Alt key. In the last case the second ESC joins with x,
// leaving one Escape before Alt+x {0,45}.
TEST(KeyDecoder, EscapeTwiceIsTwoEscapes) {
  EXPECT_EQ(Show(Decode("\x1b\x1b")), Keys({kEsc, kEsc}));
  EXPECT_EQ(Show(Decode("\x1b\x1b\x1b")), Keys({kEsc, kEsc, kEsc}));
  // Escape, then Alt+x
  EXPECT_EQ(Show(Decode("\x1b\x1bx")), Keys({kEsc, PcKey{0, 45}}));
}

TEST(KeyDecoder, EscapeThenTypingAfterTheDelay) {
  KeyDecoder d;
  std::vector<TermEvent> out;
  d.Feed("\x1b", 0, out);
  // At 0.2 s the Escape has been decided, so the x that comes later is a plain {120,45} and not
  // Alt+x.
  d.Expire(0.2, out);
  d.Feed("x", 0.3, out);
  EXPECT_EQ(Show(out), Keys({kEsc, PcKey{'x', 45}}));
}

// --- mouse ----------------------------------------------------------------

std::string MouseShow(std::string_view bytes) { return Show(Decode(bytes)); }

// The fields are button, column, row, while Show prints the row first. The low two bits of the
// first field are the button, 16 is Ctrl and is ignored, 32 means motion and 64 the wheel: 35 = 32
// + 3 is a move with button value 3. A final M is a press or move, a small m a release.
TEST(KeyDecoder, SgrMouseReportsAreMouseEventsNeverKeys) {
  EXPECT_EQ(MouseShow("\x1b[<0;10;5M"), "[mouse 5,10 b0]");
  EXPECT_EQ(MouseShow("\x1b[<0;10;5m"), "[mouse 5,10 b0 up]");
  EXPECT_EQ(MouseShow("\x1b[<2;1;1M"), "[mouse 1,1 b2]");
  EXPECT_EQ(MouseShow("\x1b[<1;80;25M"), "[mouse 25,80 b1]");
  EXPECT_EQ(MouseShow("\x1b[<35;200;60M"), "[mouse 60,200 b3 move]");
  EXPECT_EQ(MouseShow("\x1b[<32;3;4M"), "[mouse 4,3 b0 move]");
  EXPECT_EQ(MouseShow("\x1b[<64;3;4M"), "[mouse 4,3 b0 wheel]");
  EXPECT_EQ(MouseShow("\x1b[<16;3;4M"), "[mouse 4,3 b0]");  // with Ctrl
  // malformed reports vanish
  EXPECT_EQ(MouseShow("\x1b[<0;10M"), "");
  // Coordinates count from 1, so a column of 0 makes the whole report invalid.
  EXPECT_EQ(MouseShow("\x1b[<0;0;5M"), "");
  EXPECT_EQ(MouseShow("\x1b[<0;1;5x"), "");
  EXPECT_EQ(MouseShow("\x1b[<128;1;5M"), "");
}

// Three raw bytes follow ESC [M: button, column and row, each with 32 added. In C*% they are 67,
// 42 and 37, giving 35 (motion plus button value 3), column 10 and row 5. Button value 3 without
// motion means a release that does not name its button. The decoder must count these bytes, since
// 0xa0 (column 128) would otherwise be read as UTF-8.
TEST(KeyDecoder, X10MouseReportsAreConsumedWhole) {
  EXPECT_EQ(MouseShow("\x1b[M !!"), "[mouse 1,1 b0]");
  EXPECT_EQ(MouseShow("\x1b[M#!!"), "[mouse 1,1 b3 up]");
  EXPECT_EQ(MouseShow("\x1b[MC*%"), "[mouse 5,10 b3 move]");
  // coordinates past 95 are raw bytes above 127, never UTF-8 text
  EXPECT_EQ(MouseShow("\x1b[M \xa0\x30" "a"), "[mouse 16,128 b0]{97,30}");
}

TEST(KeyDecoder, PastedFloodKeepsEveryKeyAndStaysBounded) {
  std::string paste;
  for (int i = 0; i < 20000; ++i) paste += static_cast<char>('a' + i % 26);
  // One arrow key after the letters makes 20001 events and shows that the decoder still recognises
  // sequences after a long run of text.
  paste += "\x1b[A";
  auto out = Decode(paste);
  ASSERT_EQ(out.size(), 20001u);
  EXPECT_EQ(out[0].key, (PcKey{'a', 30}));
  EXPECT_EQ(out[25].key, (PcKey{'z', 44}));
  EXPECT_EQ(out.back().key, kUp);
}

// Each sequence must end exactly at its final byte: the capital B closes the Down key and the b
// right after it is typed as {98,48}.
TEST(KeyDecoder, KeysAndMouseInterleavedInOneRead) {
  EXPECT_EQ(Show(Decode("a\x1b[<35;2;3M\x1b[Bb")), "{97,30}[mouse 3,2 b3 move]{0,80}{98,48}");
}

}  // namespace
}  // namespace tarn
