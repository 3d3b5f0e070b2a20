/*
 * Turns a script's text into a list of statements, one per line. ParseScript cuts the text into
 * lines and tokens and handles "timeout", "settings" and "screen" itself, since they set fields of
 * the script instead of becoming actions. Each other line goes to its own LineParser, which
 * chooses a form by the first word and gives back an action or an error text. A bad line adds an
 * error and parsing goes on, so one pass reports the errors of the whole script. NeedsProgram
 * marks the point after which the screen and settings can no longer change.
 */
#include "frontends/scripting/script_parser.h"

#include <cctype>
#include <optional>

namespace script {
namespace {

// Parses the tokens of one line. The list must hold at least one token, because Keyword reads the
// first without a check; ParseScript skips empty lines for that reason. The text from Error has a
// meaning only after Parse returned no action.
class LineParser {
  public:
    // Only a reference is kept, so the tokens must outlive the parser.
    explicit LineParser(const Tokens& tokens) : tokens_(tokens) {}

    std::optional<Action> Parse();
    const std::string& Error() const { return error_; }

  private:
    // Returns the empty result itself, so that a caller can record the message and leave in one
    // statement.
    std::optional<Action> Fail(std::string message) {
        error_ = std::move(message);
        return std::nullopt;
    }
    // Checks the word count; the usage text shows the statement's form.
    bool Arity(size_t low, size_t high, const char* usage) {
        // The count includes the keyword: "unplug 3" is two words.
        if (tokens_.size() >= low && tokens_.size() <= high) return true;
        error_ = std::string("expected: ") + usage;
        return false;
    }
    // The index must exist, so callers test Arity first and rely on || to stop there. For "clock
    // x" the error reads "clock: the time in milliseconds must be a number from 0 to
    // 1000000000000, not 'x'".
    bool Integer(size_t index, int64_t low, int64_t high, const char* what, int64_t& value) {
        if (ParseInteger(tokens_[index], low, high, value)) return true;
        error_ = std::string(Keyword()) + ": " + what + " must be a number from " +
                 std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                 tokens_[index].text + "'";
        return false;
    }
    bool Port(size_t index, int& port) {
        int64_t value = 0;
        if (!Integer(index, 1, 9, "the port", value)) return false;
        port = static_cast<int>(value);
        return true;
    }
    // True only for an unquoted word in exactly this case. An index past the end is simply false,
    // so optional words can be asked for before the count is known.
    bool Bare(size_t index, std::string_view word) const {
        return index < tokens_.size() && !tokens_[index].quoted && tokens_[index].text == word;
    }
    const std::string& Keyword() const { return tokens_[0].text; }

    std::optional<Action> ParsePort();
    std::optional<Action> ParseKey();
    std::optional<Action> ParseStylus(UINT message);
    std::optional<Action> ParseAnswer();
    std::optional<Action> ParseFile();
    std::optional<Action> ParseDialog();
    std::optional<Action> ParseRun();
    std::optional<Action> ParseExpect();

    const Tokens& tokens_;
    std::string error_;
};

// Keywords are matched case-sensitively, and a quoted first word is refused before any is tried.
// Helpers that fail have already set the error, which is why many branches return an empty result
// without a message.
std::optional<Action> LineParser::Parse() {
    const std::string& word = Keyword();
    if (tokens_[0].quoted) return Fail("a statement starts with a bare word");
    if (word == "port") return ParsePort();
    if (word == "feed") {
        int port = 0;
        if (!Arity(3, 3, "feed N \"bytes\"") || !Port(1, port)) return std::nullopt;
        return FeedPort{port, tokens_[2].text};
    }
    if (word == "unplug") {
        int port = 0;
        if (!Arity(2, 2, "unplug N") || !Port(1, port)) return std::nullopt;
        return UnplugPort{port};
    }
    if (word == "command") {
        int64_t id = 0;
        if (!Arity(2, 2, "command ID") || !Integer(1, 0, 0xFFFF, "the identifier", id)) {
            return std::nullopt;
        }
        // The range check above makes the narrowing to 16 bits lossless.
        return SendCommand{static_cast<WORD>(id)};
    }
    if (word == "menu") {
        if (!Arity(2, SIZE_MAX, "menu \"TEXT\"...")) return std::nullopt;
        MenuCommand menu;
        for (size_t i = 1; i < tokens_.size(); ++i) menu.path.push_back(tokens_[i].text);
        return menu;
    }
    if (word == "key") return ParseKey();
    if (word == "down") return ParseStylus(WM_LBUTTONDOWN);
    if (word == "move") return ParseStylus(WM_MOUSEMOVE);
    if (word == "up") return ParseStylus(WM_LBUTTONUP);
    // Zero stands for a tap, as it is none of the three mouse messages.
    if (word == "tap") return ParseStylus(0);
    if (word == "answer") return ParseAnswer();
    if (word == "file") return ParseFile();
    if (word == "dialog") return ParseDialog();
    if (word == "run") return ParseRun();
    if (word == "clock") {
        int64_t ms = 0;
        if (!Arity(2, 2, "clock MS") ||
            !Integer(1, 0, 1'000'000'000'000, "the time in milliseconds", ms)) {
            return std::nullopt;
        }
        return AdvanceClock{ms};
    }
    if (word == "wait") {
        int64_t seconds = 0;
        if (!Arity(2, 2, "wait SECONDS") ||
            !Integer(1, 1, kMaxTimeoutSeconds, "the time in seconds", seconds)) {
            return std::nullopt;
        }
        return WaitSeconds{seconds};
    }
    if (word == "dump") {
        if (!Arity(2, SIZE_MAX, "dump NAME...")) return std::nullopt;
        DumpFields dump;
        for (size_t i = 1; i < tokens_.size(); ++i) dump.names.push_back(tokens_[i].text);
        return dump;
    }
    if (word == "expect") return ParseExpect();
    if (word == "screenshot") {
        if (!Arity(2, 2, "screenshot PATH")) return std::nullopt;
        return Screenshot{tokens_[1].text};
    }
    return Fail("unknown statement '" + word + "'");
}

// Arity admits three to five words for all the kinds together; each kind then checks its own exact
// count.
std::optional<Action> LineParser::ParsePort() {
    const char* usage =
        "port N bytes \"...\" [repeat] | port N file PATH [repeat] | "
        "port N source NAME | port N none";
    int port = 0;
    if (!Arity(3, 5, usage) || !Port(1, port)) return std::nullopt;
    bool repeat = Bare(4, "repeat");
    if (Bare(2, "bytes") || Bare(2, "file")) {
        // A fifth word is accepted only if it is a bare "repeat", so a misspelt one is an error
        // and is not silently dropped.
        if (tokens_.size() < 4 || (tokens_.size() == 5 && !repeat)) {
            return Fail(std::string("expected: ") + usage);
        }
        return MapPort{port, Bare(2, "bytes") ? PortKind::Bytes : PortKind::File, tokens_[3].text,
                       repeat};
    }
    if (Bare(2, "source") && tokens_.size() == 4) {
        return MapPort{port, PortKind::Source, tokens_[3].text, false};
    }
    if (Bare(2, "none") && tokens_.size() == 3) return MapPort{port, PortKind::None, "", false};
    return Fail(std::string("expected: ") + usage);
}

// Lower-cases the word, strips the modifier prefixes, then matches the rest as a key name, a
// single letter or digit, a function key or a hexadecimal code. If none of these sets the key, the
// statement fails.
std::optional<Action> LineParser::ParseKey() {
    if (!Arity(2, 2, "key [ctrl+|alt+|shift+]NAME")) return std::nullopt;
    std::string rest;
    for (char c : tokens_[1].text)
        rest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DWORD modifiers = 0;
    struct Modifier {
        std::string_view prefix;
        DWORD bit;
    };
    static constexpr Modifier kModifiers[] = {
        {"ctrl+", MOD_CONTROL}, {"alt+", MOD_ALT}, {"shift+", MOD_SHIFT}};
    // Passes repeat until one strips nothing, so prefixes may come in any order. "Shift+Ctrl+F5"
    // loses "shift+" in the first pass and "ctrl+" in the second, leaving "f5".
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : kModifiers) {
            // The strict comparison leaves something after the prefix: "ctrl+" alone is not
            // stripped and ends as an unknown key.
            if (rest.size() > m.prefix.size() && rest.starts_with(m.prefix)) {
                modifiers |= m.bit;
                rest.erase(0, m.prefix.size());
                found = true;
            }
        }
    }
    struct Name {
        std::string_view name;
        UINT key;
    };
    static constexpr Name kNames[] = {
        {"left", VK_LEFT},       {"up", VK_UP},        {"right", VK_RIGHT},   {"down", VK_DOWN},
        {"return", VK_RETURN},   {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"space", 0x20},         {"tab", 0x09},        {"backspace", 0x08},   {"plus", VK_OEM_PLUS},
        {"minus", VK_OEM_MINUS},
    };
    std::optional<UINT> key;
    for (const Name& name : kNames) {
        if (rest == name.name) key = name.key;
    }
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "a" gives
    // 0x41 and "7" gives 0x37.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0])));
    }
    // A lone "f" is the letter, taken above, hence the minimum of two characters. "f5" gives 0x70
    // + 5 - 1 = 0x74, while "f13" is out of range and stays unknown.
    if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'f') {
        int64_t number = 0;
        if (ParseInteger(Token{rest.substr(1), false}, 1, 12, number)) {
            key = static_cast<UINT>(0x70 + number - 1);  // F1 is 0x70
        }
    }
    if (rest.starts_with("0x")) {
        int64_t code = 0;
        if (ParseInteger(Token{rest, false}, 1, 0xFE, code)) key = static_cast<UINT>(code);
    }
    // Quotes the word as the script wrote it, not the lowered and stripped remainder.
    if (!key) return Fail("key: unknown key '" + tokens_[1].text + "'");
    return PressKey{*key, modifiers};
}

// Serves four statements that differ only in their usage text and resulting action. Coordinates
// may be negative or beyond the screen; the limits are those of a signed 16-bit number, the size
// in which a mouse message carries each coordinate.
std::optional<Action> LineParser::ParseStylus(UINT message) {
    const char* usage = message == WM_LBUTTONDOWN ? "down X Y"
                        : message == WM_MOUSEMOVE ? "move X Y"
                        : message == WM_LBUTTONUP ? "up X Y"
                                                  : "tap X Y";
    int64_t x = 0;
    int64_t y = 0;
    if (!Arity(3, 3, usage) || !Integer(1, -32768, 32767, "X", x) ||
        !Integer(2, -32768, 32767, "Y", y)) {
        return std::nullopt;
    }
    if (message == 0) return Tap{static_cast<int>(x), static_cast<int>(y)};
    return Stylus{message, static_cast<int>(x), static_cast<int>(y)};
}

// The answer must be bare and in lower case: a quoted "ok" is refused.
std::optional<Action> LineParser::ParseAnswer() {
    if (!Arity(2, 2, "answer ok|yes|no|cancel")) return std::nullopt;
    struct Name {
        std::string_view name;
        int result;
    };
    static constexpr Name kAnswers[] = {
        {"ok", IDOK}, {"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}};
    for (const Name& answer : kAnswers) {
        if (Bare(1, answer.name)) return AnswerBox{answer.result};
    }
    return Fail("answer: expected ok, yes, no or cancel, not '" + tokens_[1].text + "'");
}

std::optional<Action> LineParser::ParseFile() {
    if (!Arity(2, 2, "file PATH | file cancel")) return std::nullopt;
    // Only the bare word cancels; in quotes, "cancel" is a path like any other.
    if (Bare(1, "cancel")) return AnswerFile{true, ""};
    return AnswerFile{false, tokens_[1].text};
}

std::optional<Action> LineParser::ParseDialog() {
    const char* usage = "dialog press ID | dialog set ID \"text\"";
    bool press = Bare(1, "press");
    // Fixes the count for each form, three words for press and four for set, so the reads of words
    // 2 and 3 below stay within the list.
    if (!(press && tokens_.size() == 3) && !(Bare(1, "set") && tokens_.size() == 4)) {
        return Fail(std::string("expected: ") + usage);
    }
    int64_t control = 0;
    // Names for the two standard buttons, tried before the number so that Integer reports an error
    // only for other words.
    if (Bare(2, "ok")) {
        control = IDOK;
    } else if (Bare(2, "cancel")) {
        control = IDCANCEL;
    } else if (!Integer(2, 0, 0xFFFF, "the control identifier", control)) {
        return std::nullopt;
    }
    // A press has no fourth word, so the text may be read only for "set".
    return AnswerDialog{press, static_cast<int>(control), press ? "" : tokens_[3].text};
}

std::optional<Action> LineParser::ParseRun() {
    if (!Arity(2, 2, "run N | run idle")) return std::nullopt;
    // Tried before the number, since "idle" would fail as one. A count of 0 is valid.
    if (Bare(1, "idle")) return RunCycles{true, 0};
    int64_t count = 0;
    if (!Integer(1, 0, 1'000'000'000, "the number of paint cycles", count)) return std::nullopt;
    return RunCycles{false, count};
}

// The second word decides the form. The bare words ended, box, sent and line come first, each with
// its own count and usage text; anything else is read as a list of NAME=VALUE pairs.
std::optional<Action> LineParser::ParseExpect() {
    if (!Arity(2, SIZE_MAX,
               "expect NAME=VALUE... | expect box \"caption\" \"text\" | "
               "expect sent N \"bytes\" | expect line N BAUD FRAME | expect ended")) {
        return std::nullopt;
    }
    if (Bare(1, "ended")) {
        if (!Arity(2, 2, "expect ended")) return std::nullopt;
        return ExpectEnded{};
    }
    if (Bare(1, "box")) {
        if (!Arity(4, 4, "expect box \"caption\" \"text\"")) return std::nullopt;
        return ExpectBox{tokens_[2].text, tokens_[3].text};
    }
    if (Bare(1, "sent")) {
        int port = 0;
        if (!Arity(4, 4, "expect sent N \"bytes\"") || !Port(2, port)) return std::nullopt;
        return ExpectSent{port, tokens_[3].text};
    }
    if (Bare(1, "line")) {
        int port = 0;
        int64_t baud = 0;
        if (!Arity(5, 5, "expect line N BAUD FRAME (such as 4800 8N1)") || !Port(2, port) ||
            !Integer(3, 1, 4'000'000, "the baud rate", baud)) {
            return std::nullopt;
        }
        const std::string& frame = tokens_[4].text;
        std::string_view parities = "NOE";  // in the order of the parity codes 0, 1, 2
        // The length is tested before the second character is read. The search is case-sensitive,
        // so "8n1" is refused.
        size_t parity = frame.size() == 3 ? parities.find(frame[1]) : std::string_view::npos;
        if (frame.size() != 3 || frame[0] < '5' || frame[0] > '8' ||
            parity == std::string_view::npos || (frame[2] != '1' && frame[2] != '2')) {
            return Fail(
                "expect line: the frame must be data bits, N/O/E and stop bits, such "
                "as 8N1, not '" +
                frame + "'");
        }
        platform::LineSettings line;
        line.baudRate = static_cast<DWORD>(baud);
        // The digit's distance from '0' is the number of data bits. "7E2" gives byteSize 7, parity
        // 2 and stopBits 2; "8N1" gives 8, 0 and 0.
        line.byteSize = static_cast<BYTE>(frame[0] - '0');
        line.parity = static_cast<BYTE>(parity);
        // These are Windows' codes, not counts: 0 is one stop bit, 2 is two, and 1 would mean one
        // and a half.
        line.stopBits = frame[2] == '1' ? 0 : 2;
        return ExpectLine{port, line};
    }
    ExpectFields expect;
    for (size_t i = 1; i < tokens_.size(); ++i) {
        const std::string& pair = tokens_[i].text;
        // Splits at the first "=", so "a=b=c" is the name "a" with the value "b=c". An empty value
        // is allowed, an empty name is not. Whether the name exists is not checked here;
        // LoadScript does that with CheckFieldNames.
        size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Fail("expect: expected NAME=VALUE, not '" + pair + "'");
        }
        expect.fields.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    return expect;
}

}  // namespace

// A new action that acts on the running program must be added here by hand: the compiler does not
// ask for it, and left out it counts as one that can run before the start.
bool NeedsProgram(const Action& action) {
    return std::holds_alternative<SendCommand>(action) ||
           std::holds_alternative<MenuCommand>(action) ||
           std::holds_alternative<PressKey>(action) || std::holds_alternative<Stylus>(action) ||
           std::holds_alternative<Tap>(action) || std::holds_alternative<AnswerBox>(action) ||
           std::holds_alternative<AnswerFile>(action) ||
           std::holds_alternative<AnswerDialog>(action) ||
           std::holds_alternative<RunCycles>(action) || std::holds_alternative<WaitSeconds>(action);
}

// Errors are appended and never clear the list. A line with an error leaves no statement behind,
// so the result has gaps whenever an error was added.
Script ParseScript(std::string_view text, std::vector<ScriptError>& errors) {
    Script script;
    bool screenSeen = false;
    bool timeoutSeen = false;
    bool programStarted = false;
    int lineNumber = 0;
    // The second condition gives empty text one pass, as a single blank line. A final newline adds
    // no further line.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Must follow the cut above. Without a newline the rest is emptied, as adding 1 to npos
        // would wrap to 0 and yield the same text again.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        Tokens tokens;
        size_t contentEnd = 0;
        std::string error;
        if (!Tokenize(line, tokens, contentEnd, error)) {
            errors.push_back({lineNumber, error});
            continue;
        }
        if (tokens.empty()) continue;

        // Taken from the raw line, not the tokens, so the transcript keeps the quotes and spacing
        // inside the statement.
        std::string_view content = line.substr(0, contentEnd);
        while (!content.empty() && IsSpace(content.back())) content.remove_suffix(1);
        while (!content.empty() && IsSpace(content.front())) content.remove_prefix(1);

        // A quoted first word skips these three checks and is refused by LineParser. Unlike the
        // other two, "timeout" may stand after lines that drive the program.
        if (!tokens[0].quoted && tokens[0].text == "timeout") {
            int64_t seconds = 0;
            if (timeoutSeen) {
                errors.push_back({lineNumber, "timeout is given twice"});
            } else if (tokens.size() != 2 ||
                       !ParseInteger(tokens[1], 1, kMaxTimeoutSeconds, seconds)) {
                errors.push_back({lineNumber, "expected: timeout SECONDS (1 to " +
                                                  std::to_string(kMaxTimeoutSeconds) + ")"});
            } else {
                script.timeoutSeconds = static_cast<int>(seconds);
            }
            // Set even when the value was bad, so a second "timeout" is then reported as a repeat.
            timeoutSeen = true;
            continue;
        }
        if (!tokens[0].quoted && tokens[0].text == "settings") {
            if (programStarted) {
                errors.push_back({lineNumber,
                                  "settings must come before the first line that "
                                  "drives the program"});
            } else if (script.keptSettings) {
                // The setting itself serves as the seen mark, so a malformed "settings" line does
                // not make a later correct one a repeat.
                errors.push_back({lineNumber, "settings is given twice"});
            } else if (tokens.size() != 2 || tokens[1].quoted || tokens[1].text != "saved") {
                errors.push_back({lineNumber, "expected: settings saved"});
            } else {
                script.keptSettings = true;
            }
            continue;
        }
        if (!tokens[0].quoted && tokens[0].text == "screen") {
            int64_t width = 0;
            int64_t height = 0;
            // The screen's size is handed to the platform before the program's entry is called, so
            // it cannot follow a line that needs the program running.
            if (programStarted) {
                errors.push_back({lineNumber,
                                  "screen must come before the first line that "
                                  "drives the program"});
            } else if (screenSeen) {
                errors.push_back({lineNumber, "screen is given twice"});
            } else if (tokens.size() != 3 || !ParseInteger(tokens[1], 1, 4096, width) ||
                       !ParseInteger(tokens[2], 1, 4096, height)) {
                errors.push_back({lineNumber, "expected: screen W H (1 to 4096 pixels each)"});
            } else {
                script.screenWidth = static_cast<int>(width);
                script.screenHeight = static_cast<int>(height);
            }
            screenSeen = true;
            continue;
        }

        LineParser parser(tokens);
        std::optional<Action> action = parser.Parse();
        if (!action) {
            errors.push_back({lineNumber, parser.Error()});
            continue;
        }
        // Stays true once set. A line that failed to parse never gets here, so it does not make a
        // later "screen" or "settings" too late.
        programStarted |= NeedsProgram(*action);
        // The text is copied because content is only a view into the caller's script.
        script.statements.push_back({lineNumber, std::string(content), std::move(*action)});
    }
    return script;
}

}  // namespace script
