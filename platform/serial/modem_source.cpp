// The GNSS receiver of a modem that ModemManager owns, read as the NMEA traces it reports.
//
// The traces are fetched with GetLocation rather than through the Location property's change
// signals: signals would hand every process on the system bus the person's position (the
// interface's own warning), where GetLocation answers this program alone, as authorised. The
// modem keeps the latest sentence of each kind; a sentence is new when the last answer did not
// hold it, and new ones are delivered in the order the answer lists them.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/serial/bus_link.h"
#include "platform/serial/fd_io.h"
#include "platform/serial/sources.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kService[] = "org.freedesktop.ModemManager1";
constexpr char kManagerPath[] = "/org/freedesktop/ModemManager1";
constexpr std::string_view kModemPrefix = "/org/freedesktop/ModemManager1/Modem/";
constexpr char kModem[] = "org.freedesktop.ModemManager1.Modem";
constexpr char kLocation[] = "org.freedesktop.ModemManager1.Modem.Location";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

constexpr uint32_t kGpsNmea = 1u << 2;  // MM_MODEM_LOCATION_SOURCE_GPS_NMEA
constexpr int32_t kStateFailed = -1;    // MM_MODEM_STATE_FAILED
constexpr int32_t kStateLocked = 2;     // MM_MODEM_STATE_LOCKED

// A receiver reports once a second; asking four times as often delivers each report within a
// quarter of a second of the modem's. Each answer may take this long before the modem counts
// as gone.
constexpr std::chrono::milliseconds kAskEvery{250};
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
// Closing gives back the receiver within this time.
constexpr std::chrono::milliseconds kCloseBound{500};

// A modem as ModemManager's object manager lists it.
struct ModemObject {
    std::string path;
    long number = -1;
    bool hasModem = false;
    int32_t state = 0;
    bool hasLocation = false;
    uint32_t capabilities = 0;
    uint32_t enabled = 0;
    int signals = 0;
};

// The number at the end of a modem's path, or -1.
long ModemNumber(std::string_view path) {
    if (!path.starts_with(kModemPrefix)) return -1;
    std::string_view digits = path.substr(kModemPrefix.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::strtol(std::string(digits).c_str(), nullptr, 10);
}

// Reads the a{sv} of one interface into the modem's record.
bool ReadInterfaceProperties(sd_bus_message* reply, const std::string& interface,
                             ModemObject& modem) {
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) return false;
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(reply, "s", &name) <= 0) return false;
        struct Wanted {
            const char* interface;
            const char* property;
            char type;
            void* value;
        };
        const Wanted wanted[] = {
            {kModem, "State", 'i', &modem.state},
            {kLocation, "Capabilities", 'u', &modem.capabilities},
            {kLocation, "Enabled", 'u', &modem.enabled},
            {kLocation, "SignalsLocation", 'b', &modem.signals},
        };
        const Wanted* found = nullptr;
        for (const Wanted& w : wanted) {
            if (interface == w.interface && std::string_view(name) == w.property) found = &w;
        }
        if (found != nullptr) {
            ReadVariant(reply, found->type, found->value);
        } else if (sd_bus_message_skip(reply, "v") < 0) {
            return false;
        }
        if (sd_bus_message_exit_container(reply) < 0) return false;
    }
    return sd_bus_message_exit_container(reply) >= 0;
}

// The modems of GetManagedObjects' answer (a{oa{sa{sv}}}).
bool ReadModems(sd_bus_message* reply, std::vector<ModemObject>& modems) {
    if (sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}") <= 0) return false;
    while (sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}") > 0) {
        const char* path = nullptr;
        if (sd_bus_message_read(reply, "o", &path) <= 0) return false;
        ModemObject modem;
        modem.path = path;
        modem.number = ModemNumber(modem.path);
        if (sd_bus_message_enter_container(reply, 'a', "{sa{sv}}") <= 0) return false;
        while (sd_bus_message_enter_container(reply, 'e', "sa{sv}") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(reply, "s", &name) <= 0) return false;
            const std::string interface = name;
            if (interface == kModem) modem.hasModem = true;
            if (interface == kLocation) modem.hasLocation = true;
            if (!ReadInterfaceProperties(reply, interface, modem)) return false;
            if (sd_bus_message_exit_container(reply) < 0) return false;
        }
        if (sd_bus_message_exit_container(reply) < 0) return false;
        if (sd_bus_message_exit_container(reply) < 0) return false;
        if (modem.number >= 0 && modem.hasModem) modems.push_back(modem);
    }
    return sd_bus_message_exit_container(reply) >= 0;
}

// The lines of a traces string, without their line ends.
std::vector<std::string> TraceLines(std::string_view traces) {
    std::vector<std::string> lines;
    while (!traces.empty()) {
        size_t end = traces.find('\n');
        std::string_view line = traces.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        traces.remove_prefix(end + 1);
    }
    return lines;
}

class ModemSource final : public SerialSource {
  public:
    ModemSource(std::unique_ptr<BusLink> link, ModemObject modem, bool enabledNmea)
        : link_(std::move(link)), modem_(std::move(modem)), enabledNmea_(enabledNmea) {}

    // Gives back what the opening enabled, leaving the other sources as they are now.
    // A modem that no longer answers is not waited for.
    ~ModemSource() override {
        if (!enabledNmea_ || gone_ || !link_->alive()) return;
        const BusDeadline deadline = Clock::now() + kCloseBound;
        uint32_t enabled = modem_.enabled | kGpsNmea;
        BusMessage get = link_->NewCall(kService, modem_.path.c_str(), kProperties, "Get");
        if (get && sd_bus_message_append(get.get(), "ss", kLocation, "Enabled") >= 0) {
            if (BusMessage reply = link_->Call(get, deadline))
                ReadVariant(reply.get(), 'u', &enabled);
        }
        BusMessage setup = link_->NewCall(kService, modem_.path.c_str(), kLocation, "Setup");
        if (setup &&
            sd_bus_message_append(setup.get(), "ub", enabled & ~kGpsNmea, modem_.signals) >= 0)
            link_->Call(setup, deadline);
    }

    // What has been fetched so far is dropped. The modem itself holds only the latest sentence
    // of each kind, a second old at most: the next answer's new ones are the receiver's latest.
    void Purge() override {
        link_->Process();
        queue_.clear();
    }

    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        return ReadQueued(
            *link_, queue_, gone_, rhythm_, buffer, size, got, [this](BusDeadline deadline) {
                if (!asking_ && Clock::now() >= nextAsk_) Ask();
                const BusDeadline until = asking_ ? deadline : std::min(deadline, nextAsk_);
                const bool waitingForAnswer = asking_;
                link_->WaitUntil(until, [this, waitingForAnswer] {
                    return !queue_.empty() || gone_ || (waitingForAnswer && !asking_);
                });
            });
    }

    // The receiver's input goes to the modem's own firmware, not through ModemManager.
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        if (written) *written = size;
        return true;
    }

  private:
    void Ask() {
        BusMessage call = link_->NewCall(kService, modem_.path.c_str(), kLocation, "GetLocation");
        asking_ = link_->CallAsync(call, kAnswerTimeout, &ModemSource::Answered, this);
        if (!asking_) gone_ = true;
    }

    static int Answered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto* self = static_cast<ModemSource*>(userdata);
        self->asking_ = false;
        self->nextAsk_ = Clock::now() + kAskEvery;
        // Any error: the modem or ModemManager went away, the location was switched off, or
        // the service no longer answers. The source is gone and is opened again.
        if (sd_bus_message_is_method_error(reply, nullptr)) {
            self->gone_ = true;
            return 0;
        }
        self->Take(self->TracesOf(reply));
        return 0;
    }

    // The NMEA entry of a location dictionary (a{uv}), or nothing.
    static std::string TracesOf(sd_bus_message* reply) {
        std::string traces;
        if (sd_bus_message_enter_container(reply, 'a', "{uv}") <= 0) return traces;
        while (sd_bus_message_enter_container(reply, 'e', "uv") > 0) {
            uint32_t source = 0;
            if (sd_bus_message_read(reply, "u", &source) <= 0) break;
            const char* text = nullptr;
            if (source != kGpsNmea) {
                if (sd_bus_message_skip(reply, "v") < 0) break;
            } else if (ReadVariant(reply, 's', &text)) {
                traces = text;
            }
            if (sd_bus_message_exit_container(reply) < 0) break;
        }
        return traces;
    }

    void Take(const std::string& traces) {
        std::vector<std::string> lines = TraceLines(traces);
        for (const std::string& line : lines) {
            if (std::find(last_.begin(), last_.end(), line) != last_.end()) continue;
            queue_.insert(queue_.end(), line.begin(), line.end());
            queue_.push_back('\r');
            queue_.push_back('\n');
        }
        last_ = std::move(lines);
    }

    std::unique_ptr<BusLink> link_;
    ModemObject modem_;
    bool enabledNmea_;
    bool asking_ = false;
    bool gone_ = false;
    Clock::time_point nextAsk_{};
    std::vector<std::string> last_;
    std::deque<char> queue_;
    LineRhythm rhythm_;
};

}  // namespace

std::unique_ptr<SerialSource> OpenModemSource(const std::string& which,
                                              std::chrono::milliseconds bound) {
    long wanted = -1;
    if (!which.empty()) {
        wanted = ModemNumber(std::string(kModemPrefix) + which);
        if (wanted < 0) return nullptr;
    }
    const BusDeadline deadline = Clock::now() + bound;
    std::unique_ptr<BusLink> link = BusLink::Open(deadline);
    if (link == nullptr) return nullptr;

    BusMessage list = link->NewCall(kService, kManagerPath, "org.freedesktop.DBus.ObjectManager",
                                    "GetManagedObjects");
    BusMessage reply = link->Call(list, deadline);
    std::vector<ModemObject> modems;
    if (reply == nullptr || !ReadModems(reply.get(), modems)) return nullptr;

    // modem:N is that modem; modem: the lowest-numbered one with a GNSS receiver.
    const ModemObject* chosen = nullptr;
    for (const ModemObject& modem : modems) {
        const bool fits = wanted >= 0 ? modem.number == wanted
                                      : modem.hasLocation && (modem.capabilities & kGpsNmea);
        if (fits && (chosen == nullptr || modem.number < chosen->number)) chosen = &modem;
    }
    if (chosen == nullptr || chosen->state == kStateLocked || chosen->state == kStateFailed ||
        !chosen->hasLocation || !(chosen->capabilities & kGpsNmea))
        return nullptr;

    // Setup names every source that is to be on; the location signals stay as they were.
    const bool enable = !(chosen->enabled & kGpsNmea);
    if (enable) {
        BusMessage setup = link->NewCall(kService, chosen->path.c_str(), kLocation, "Setup");
        if (setup == nullptr || sd_bus_message_append(setup.get(), "ub", chosen->enabled | kGpsNmea,
                                                      chosen->signals) < 0)
            return nullptr;
        if (link->Call(setup, deadline) == nullptr) return nullptr;
    }
    return std::make_unique<ModemSource>(std::move(link), *chosen, enable);
}

}  // namespace platform
