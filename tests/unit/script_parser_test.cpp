// The script language: every statement's good forms and the errors of bad ones.
#include "frontends/scripting/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace script;

// One statement in a canonical form, so that a table can say what a line must parse to.
struct Shower {
    // The kind's numeric value indexes the list of names, so the list must keep the order of the
    // enum. The data is quoted whatever the kind, so a bare source name comes out in quotes and a
    // port with none shows an empty pair.
    std::string operator()(const MapPort& a) const {
        const char* kinds[] = {"bytes", "file", "source", "none"};
        return "port " + std::to_string(a.port) + " " + kinds[static_cast<int>(a.kind)] + " " +
               QuoteText(a.data) + (a.repeat ? " repeat" : "");
    }
    // QuoteText writes the decoded bytes afresh, so the canonical form can differ from the
    // script's spelling: \x24 in the line comes back as a plain $, while the tab, the quote and
    // the backslash are escaped again.
    std::string operator()(const FeedPort& a) const {
        return "feed " + std::to_string(a.port) + " " + QuoteText(a.bytes);
    }
    std::string operator()(const UnplugPort& a) const { return "unplug " + std::to_string(a.port); }
    // The identifier is shown in decimal however it was written, so 0x9C5A must come out as 40026.
    std::string operator()(const SendCommand& a) const { return "command " + std::to_string(a.id); }
    std::string operator()(const MenuCommand& a) const {
        std::string out = "menu";
        for (const std::string& text : a.path) out += " " + QuoteText(text);
        return out;
    }
    // Letters give the code of their capital, so q is 81, and digits that of their character, so 7
    // is 55. Modifiers add up in one number: ctrl is 2, Alt and Shift together are 5. Names are
    // accepted in either case.
    std::string operator()(const PressKey& a) const {
        return "key " + std::to_string(a.key) + " mods " + std::to_string(a.modifiers);
    }
    // Three statements share this type and differ only in the Windows mouse message they carry:
    // down is 513, move is 512 and up is 514.
    std::string operator()(const Stylus& a) const {
        return "stylus " + std::to_string(a.message) + " " + std::to_string(a.x) + " " +
               std::to_string(a.y);
    }
    std::string operator()(const Tap& a) const {
        return "tap " + std::to_string(a.x) + " " + std::to_string(a.y);
    }
    // The word has already become the button's Windows identifier, so yes shows as 6 and cancel as
    // 2.
    std::string operator()(const AnswerBox& a) const {
        return "answer " + std::to_string(a.result);
    }
    // Keeps the bare word cancel apart from a file of that name: file cancel sets the flag, while
    // the quoted "cancel" is a path.
    std::string operator()(const AnswerFile& a) const {
        return a.cancel ? "file cancel" : "file path " + QuoteText(a.path);
    }
    // Only the set form carries a text, so a press leaves it out. The control is a number even
    // where the script names it: ok becomes 1.
    std::string operator()(const AnswerDialog& a) const {
        return std::string(a.press ? "dialog press " : "dialog set ") + std::to_string(a.control) +
               (a.press ? "" : " " + QuoteText(a.text));
    }
    // With untilIdle set the count has no meaning and is not shown.
    std::string operator()(const RunCycles& a) const {
        return a.untilIdle ? "run idle" : "run " + std::to_string(a.count);
    }
    std::string operator()(const AdvanceClock& a) const {
        return "clock " + std::to_string(a.milliseconds);
    }
    std::string operator()(const WaitSeconds& a) const {
        return "wait " + std::to_string(a.seconds);
    }
    std::string operator()(const DumpFields& a) const {
        std::string out = "dump";
        for (const std::string& name : a.names) out += " " + name;
        return out;
    }
    // Values are quoted even when the script left them bare, which makes an empty one visible:
    // qualityText= must show as qualityText="".
    std::string operator()(const ExpectFields& a) const {
        std::string out = "expect";
        for (const auto& [name, value] : a.fields) out += " " + name + "=" + QuoteText(value);
        return out;
    }
    std::string operator()(const ExpectBox& a) const {
        return "expect box " + QuoteText(a.caption) + " " + QuoteText(a.text);
    }
    std::string operator()(const ExpectSent& a) const {
        return "expect sent " + std::to_string(a.port) + " " + QuoteText(a.bytes);
    }
    // Parity and stop bits are the codes of the Windows serial settings, not what the script
    // spells. 8E1 gives parity 2 and stop 0, since one stop bit is code 0; 7O2 gives parity 1 and
    // stop 2.
    std::string operator()(const ExpectLine& a) const {
        return "expect line " + std::to_string(a.port) + " " + std::to_string(a.line.baudRate) +
               " bits " + std::to_string(a.line.byteSize) + " parity " +
               std::to_string(a.line.parity) + " stop " + std::to_string(a.line.stopBits);
    }
    std::string operator()(const ExpectEnded&) const { return "expect ended"; }
    // The path goes out without quotes, unlike that of a file answer, so the table expects it
    // bare.
    std::string operator()(const Screenshot& a) const { return "screenshot " + a.path; }
};

// A script line and the text Shower must make of its one statement.
struct GoodLine {
    const char* line;
    const char* parsed;
};

// A new statement type needs an overload in Shower, or the visit below does not compile, and a row
// here for each of its forms. Rows that look alike on both sides still pass through the parser and
// back.
const GoodLine kGoodLines[] = {
    {R"(port 1 bytes "$GPGGA\r\n" repeat)", R"(port 1 bytes "$GPGGA\r\n" repeat)"},
    {R"(port 9 file "my track.nmea")", R"(port 9 file "my track.nmea")"},
    {"port 3 source gpsd:127.0.0.1:2947", R"(port 3 source "gpsd:127.0.0.1:2947")"},
    {"port 2 none", R"(port 2 none "")"},
    {R"(feed 1 "\x24GP\t\"\\")", R"(feed 1 "$GP\t\"\\")"},
    {"unplug 4", "unplug 4"},
    {"command 40042", "command 40042"},
    {"command 0x9C5A", "command 40026"},
    {"key left", "key 37 mods 0"},
    {"key Return", "key 13 mods 0"},
    {"key ctrl+q", "key 81 mods 2"},
    {"key Alt+Shift+x", "key 88 mods 5"},
    {"key 7", "key 55 mods 0"},
    {"key F3", "key 114 mods 0"},
    {"key 0x25", "key 37 mods 0"},
    {"down 10 20", "stylus 513 10 20"},
    {"move -5 300", "stylus 512 -5 300"},
    {"up 0 0", "stylus 514 0 0"},
    {"tap 120 160", "tap 120 160"},
    {"answer yes", "answer 6"},
    {"answer cancel", "answer 2"},
    {"file cancel", "file cancel"},
    {R"(file "cancel")", R"(file path "cancel")"},
    {"file maps/home.bmp", R"(file path "maps/home.bmp")"},
    {"dialog press ok", "dialog press 1"},
    {"dialog press 1002", "dialog press 1002"},
    {R"(dialog set 1001 "Home base")", R"(dialog set 1001 "Home base")"},
    {"run 5", "run 5"},
    {"run idle   # until nothing waits for a paint", "run idle"},
    {"clock 250", "clock 250"},
    {"wait 30", "wait 30"},
    {"menu \"Set\" \"Com\" \"9\"", "menu \"Set\" \"Com\" \"9\""},
    {"dump fixValid timeText", "dump fixValid timeText"},
    {R"(expect fixValid=1 positionText="a b" nmeaText="x#y" qualityText=)",
     R"(expect fixValid="1" positionText="a b" nmeaText="x#y" qualityText="")"},
    {R"(expect box "Message" "Starting GPS")", R"(expect box "Message" "Starting GPS")"},
    {R"(expect sent 1 "$PSRF100\r\n")", R"(expect sent 1 "$PSRF100\r\n")"},
    {"expect line 1 4800 8E1", "expect line 1 4800 bits 8 parity 2 stop 0"},
    {"expect line 2 9600 7O2", "expect line 2 9600 bits 7 parity 1 stop 2"},
    {"expect ended", "expect ended"},
    {"screenshot out.png", "screenshot out.png"},
};

TEST(ScriptParser, ParsesEveryStatementForm) {
    for (const GoodLine& good : kGoodLines) {
        std::vector<ScriptError> errors;
        Script parsed = ParseScript(good.line, errors);
        // The message is built only when the assertion fails, so errors[0] is not touched while
        // the list is empty.
        ASSERT_TRUE(errors.empty()) << good.line << ": " << errors[0].message;
        // Ends the test before the next line could index an empty list.
        ASSERT_EQ(parsed.statements.size(), 1u) << good.line;
        EXPECT_EQ(std::visit(Shower{}, parsed.statements[0].action), good.parsed) << good.line;
    }
}

// The error is the beginning of the expected message, not all of it, so a row may stop once the
// text is distinctive.
struct BadLine {
    const char* line;
    const char* error;
};

// Range rows sit just outside the limits where they can: port 10 of 1 to 9, key 0x100, a wait and
// a timeout of 0. Others break the form: a missing argument, a word too many, or quotes where a
// bare word is needed.
const BadLine kBadLines[] = {
    {"bogus 1", "unknown statement 'bogus'"},
    {R"("port" 1 none)", "a statement starts with a bare word"},
    {"port 10 none", "port: the port must be a number from 1 to 9, not '10'"},
    {"port 1 bytes",
     "expected: port N bytes \"...\" [repeat] | port N file PATH [repeat] | "
     "port N source NAME | port N none"},
    {R"(port 1 bytes "x" again)", "expected: port N bytes"},
    {"port 1 none repeat", "expected: port N bytes"},
    {"feed 1", "expected: feed N \"bytes\""},
    {R"(feed 1 "abc)", "unterminated string"},
    {R"(feed 1 "\xZ1")", "\\x needs two hexadecimal digits"},
    {R"(feed 1 "\q")", "unknown escape \\q"},
    {"command 70000", "command: the identifier must be a number from 0 to 65535, not '70000'"},
    {R"(command "5")", "command: the identifier must be a number"},
    {"command 12abc", "command: the identifier must be a number"},
    {"key ctrl+", "key: unknown key 'ctrl+'"},
    {"key f13", "key: unknown key 'f13'"},
    {"key 0x100", "key: unknown key '0x100'"},
    {"down 1", "expected: down X Y"},
    {"tap 1 40000", "tap: Y must be a number from -32768 to 32767, not '40000'"},
    {"answer maybe", "answer: expected ok, yes, no or cancel, not 'maybe'"},
    {"file", "expected: file PATH | file cancel"},
    {"dialog push 1", "expected: dialog press ID | dialog set ID \"text\""},
    {"dialog set 1001", "expected: dialog press ID | dialog set ID \"text\""},
    {"run -1", "run: the number of paint cycles must be a number from 0 to"},
    {"run", "expected: run N | run idle"},
    {"clock soon", "clock: the time in milliseconds must be a number"},
    {"wait", "expected: wait SECONDS"},
    {"menu", "expected: menu \"TEXT\"..."},
    {"wait 0", "wait: the time in seconds must be a number from 1 to 86400, not '0'"},
    {"wait 0.5", "wait: the time in seconds must be a number"},
    {"dump", "expected: dump NAME..."},
    {"expect =1", "expect: expected NAME=VALUE, not '=1'"},
    {"expect fixValid", "expect: expected NAME=VALUE, not 'fixValid'"},
    {R"(expect box "Message")", "expected: expect box \"caption\" \"text\""},
    {"expect line 1 4800 8X1", "expect line: the frame must be data bits, N/O/E and stop bits"},
    {"expect line 1 4800 9N1", "expect line: the frame must be"},
    {"expect ended now", "expected: expect ended"},
    {"screenshot", "expected: screenshot PATH"},
    {"screen 240", "expected: screen W H (1 to 4096 pixels each)"},
    {"screen 0 320", "expected: screen W H"},
    {"timeout 0", "expected: timeout SECONDS (1 to 86400)"},
};

TEST(ScriptParser, RejectsBadLinesWithTheirError) {
    for (const BadLine& bad : kBadLines) {
        std::vector<ScriptError> errors;
        Script parsed = ParseScript(bad.line, errors);
        // A bad line reports one error, not a trail of further ones. The list is new for each row,
        // so the count belongs to this line alone.
        ASSERT_EQ(errors.size(), 1u) << bad.line;
        EXPECT_EQ(errors[0].line, 1) << bad.line;
        EXPECT_TRUE(errors[0].message.starts_with(bad.error))
            << bad.line << "\n  gave: " << errors[0].message << "\n  want: " << bad.error;
        // A line with an error must leave no half-read statement behind to be run.
        EXPECT_TRUE(parsed.statements.empty()) << bad.line;
    }
}

TEST(ScriptParser, KeepsLineNumbersAndSettingsOfAWholeScript) {
    const char* text =
        "# a comment\r\n"
        "screen 480 640\r\n"
        "\r\n"
        "timeout 20\n"
        "port 1 bytes \"a#b\"   # the port\n"
        "answer ok\n"
        "screen 240 320\n"
        "timeout 30\n"
        "nonsense\n"
        "dump fixValid";
    std::vector<ScriptError> errors;
    Script parsed = ParseScript(text, errors);
    EXPECT_EQ(parsed.screenWidth, 480);
    EXPECT_EQ(parsed.screenHeight, 640);
    EXPECT_EQ(parsed.timeoutSeconds, 20);
    ASSERT_EQ(parsed.statements.size(), 3u);
    EXPECT_EQ(parsed.statements[0].line, 5);
    // The trailing comment and the spaces before it are cut off, but the # inside the quotes
    // stays.
    EXPECT_EQ(parsed.statements[0].text, "port 1 bytes \"a#b\"");
    EXPECT_EQ(parsed.statements[1].line, 6);
    EXPECT_EQ(parsed.statements[2].line, 10);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].line, 7);
    EXPECT_EQ(errors[0].message, "screen must come before the first line that drives the program");
    EXPECT_EQ(errors[1].line, 8);
    EXPECT_EQ(errors[1].message, "timeout is given twice");
    EXPECT_EQ(errors[2].line, 9);
}

TEST(ScriptParser, SettingsSavedComesOnceBeforeTheProgramRuns) {
    struct Case {
        const char* text;
        // Whether keptSettings is set, which can be true beside an error: when the statement is
        // repeated, the first one still counts.
        bool kept;
        const char* error;  // the one error, or null
    };
    const Case cases[] = {
        {"port 1 none\nsettings saved\nanswer ok", true, nullptr},
        {"answer ok", false, nullptr},
        {"answer ok\nsettings saved", false,
         "settings must come before the first line that drives the program"},
        {"settings saved\nsettings saved", true, "settings is given twice"},
        {"settings kept", false, "expected: settings saved"},
        {"settings \"saved\"", false, "expected: settings saved"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, as the assertions do not print it themselves.
        SCOPED_TRACE(c.text);
        std::vector<ScriptError> errors;
        Script parsed = ParseScript(c.text, errors);
        EXPECT_EQ(parsed.keptSettings, c.kept);
        if (c.error == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            // Guards the index on the next line; a failure here ends the whole test, so the cases
            // after it do not run.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].message, c.error);
        }
    }
}

// An empty script is valid: no errors, no statements, a screen of 240 by 320 and a timeout of 300
// seconds.
TEST(ScriptParser, DefaultsWithoutSettings) {
    std::vector<ScriptError> errors;
    Script parsed = ParseScript("", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(parsed.statements.empty());
    EXPECT_EQ(parsed.screenWidth, 240);
    EXPECT_FALSE(parsed.keptSettings);
    EXPECT_EQ(parsed.screenHeight, 320);
    EXPECT_EQ(parsed.timeoutSeconds, 300);
}

// The transcript quotes bytes as a script writes them: every byte reads back as itself.
TEST(ScriptParser, QuotedTextReadsBackAsTheSameBytes) {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256. The
    // bytes include NUL, the quote, the backslash, # and both line-end characters, which would
    // break the statement if QuoteText let them through as they are.
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    std::vector<ScriptError> errors;
    Script parsed = ParseScript("feed 1 " + QuoteText(bytes), errors);
    ASSERT_TRUE(errors.empty()) << errors[0].message;
    ASSERT_EQ(parsed.statements.size(), 1u);
    // std::get throws if the statement is not a FeedPort, so a wrong type fails the test too.
    EXPECT_EQ(std::get<FeedPort>(parsed.statements[0].action).bytes, bytes);
}

}  // namespace
