// The position that GeoClue gives this program, written as a receiver's GGA and RMC sentences.
//
// The program asks as its desktop ID (vela5 or rovina2), whose entry names the reason GeoClue's
// agent shows the person. Each location GeoClue reports is sent at once, then again once a
// second, as a receiver repeats its fix, until the next one comes.
#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/serial/bus_link.h"
#include "platform/serial/fd_io.h"
#include "platform/serial/location_sentences.h"
#include "platform/serial/sources.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kService[] = "org.freedesktop.GeoClue2";
constexpr char kManagerPath[] = "/org/freedesktop/GeoClue2/Manager";
constexpr char kManager[] = "org.freedesktop.GeoClue2.Manager";
constexpr char kClient[] = "org.freedesktop.GeoClue2.Client";
constexpr char kLocation[] = "org.freedesktop.GeoClue2.Location";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Asks for the finest level; how exact a location really is comes with each report and is judged
// against the fix accuracy.
constexpr uint32_t kAccuracyExact = 8;       // GCLUE_ACCURACY_LEVEL_EXACT
// With this limit a location good to 80 m is written as a fix, one good to 250 m as a position
// without a fix.
constexpr double kDefaultFixAccuracy = 100;  // metres
constexpr std::chrono::milliseconds kRepeatEvery{1000};
// Bounds the property fetch that follows each update; when it runs out, the reply handler gets an
// error and keeps the previous location.
constexpr std::chrono::milliseconds kAnswerTimeout{2000};

// The desktop ID: the edition whose program this is, as its entry is named.
const char* DesktopId() {
    // A prefix test, so a longer program name that begins with rovina2 still gets that ID; every
    // other name falls back to vela5.
    return std::string_view(program_invocation_short_name).starts_with("rovina2") ? "rovina2"
                                                                                  : "vela5";
}

// "" is the default; otherwise a number of metres above zero.
std::optional<double> FixAccuracy(const std::string& text) {
    if (text.empty()) return kDefaultFixAccuracy;
    // Keeps out what strtod would otherwise take: signs, exponents, hex, "inf" and "nan".
    if (text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double metres = std::strtod(text.c_str(), &end);
    // The end test catches text that passes the character check but is no single number: "1.2.3"
    // stops after "1.2" and is refused. "0" fails the second test.
    if (end != text.c_str() + text.size() || !(metres > 0)) return std::nullopt;
    return metres;
}

// Calls the standard Properties.Set, whose arguments are interface, property name and a variant.
// `value` depends on `type`: for 's' it is the text itself, for anything else it is read as a
// pointer to uint32_t, so another type needs its own branch. Waits for the reply, so a refusal
// shows as false.
bool SetProperty(BusLink& link, const std::string& client, const char* name, char type,
                 const void* value, BusDeadline deadline) {
    BusMessage set = link.NewCall(kService, client.c_str(), kProperties, "Set");
    if (set == nullptr || sd_bus_message_append(set.get(), "ss", kClient, name) < 0) return false;
    const char signature[2] = {type, 0};
    int r = type == 's'
                ? sd_bus_message_append(set.get(), "v", signature, static_cast<const char*>(value))
                : sd_bus_message_append(set.get(), "v", signature,
                                        *static_cast<const uint32_t*>(value));
    return r >= 0 && link.Call(set, deadline) != nullptr;
}

class GeoclueSource final : public SerialSource {
  public:
    GeoclueSource(std::unique_ptr<BusLink> link, double fixAccuracy)
        : link_(std::move(link)), fixAccuracy_(fixAccuracy) {}

    // Watches before the client starts, so that no report is missed.
    bool Watch(const std::string& client) {
        // This signal comes from the bus daemon, not from GeoClue, because a service that has
        // crashed cannot announce its own end. arg0 limits it to GeoClue's name.
        const std::string owner =
            std::string(
                "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/"
                "DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                "arg0='") +
            kService + "'";
        const std::string updates = std::string("type='signal',sender='") + kService + "',path='" +
                                    client + "',interface='" + kClient +
                                    "',member='LocationUpdated'";
        const std::string changes = std::string("type='signal',sender='") + kService + "',path='" +
                                    client + "',interface='" + kProperties +
                                    "',member='PropertiesChanged',arg0='" + kClient + "'";
        // Each handler gets the raw `this`, so the source must stay at one address while the link
        // can still run handlers.
        return link_->AddMatch(owner.c_str(), &GeoclueSource::OwnerChanged, this) &&
               link_->AddMatch(updates.c_str(), &GeoclueSource::Updated, this) &&
               link_->AddMatch(changes.c_str(), &GeoclueSource::ClientChanged, this);
    }

    void Purge() override {
        // Handles arrived messages before clearing, so that a location already waiting on the bus
        // is dropped with the rest instead of turning up in the next read. A repeat that is due is
        // queued and dropped likewise, which moves the next one a full second on. The location
        // itself is kept.
        link_->Process();
        RepeatWhenDue(Clock::now());
        queue_.clear();
    }

    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        // Queues a due repeat up front, since the wait callback below may not run when the queue
        // already holds enough.
        RepeatWhenDue(Clock::now());
        return ReadQueued(
            *link_, queue_, gone_, rhythm_, buffer, size, got, [this](BusDeadline deadline) {
                // Wakes for the next repeat if it falls before the read's deadline: with 1000 ms
                // to wait and a repeat due in 300 ms, the wait ends at 300 ms and the repeat is
                // queued. Before the first location there is nothing to repeat, and the whole
                // deadline is used.
                const BusDeadline until = location_ ? std::min(deadline, nextRepeat_) : deadline;
                link_->WaitUntil(until, [this] { return !queue_.empty() || gone_; });
                RepeatWhenDue(Clock::now());
            });
    }

    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        // There is no receiver to command, so the bytes are dropped and reported as written;
        // callers that send setup strings carry on.
        if (written) *written = size;
        return true;
    }

  private:
    // The last location again once a second has passed since it was last sent.
    void RepeatWhenDue(Clock::time_point now) {
        // However late the call, one pair of sentences is queued, not one for each second missed:
        // the next time is counted from `now`, not from the old due time.
        if (!location_ || now < nextRepeat_) return;
        Send(now);
    }

    // Needs `location_` to be set. A repeat carries the time of the original measurement, because
    // the sentences take their time from the location and not from the clock.
    void Send(Clock::time_point now) {
        const std::string sentences = LocationSentences(*location_, fixAccuracy_);
        queue_.insert(queue_.end(), sentences.begin(), sentences.end());
        nextRepeat_ = now + kRepeatEvery;
    }

    static int OwnerChanged(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        // An empty new owner means the name has left the bus. A change to another owner does not
        // set the flag.
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) > 0 && after[0] == 0)
            static_cast<GeoclueSource*>(userdata)->gone_ = true;
        return 0;
    }

    // GeoClue stops a client whose permission the person takes back (Active turns false):
    // its last location is no longer followed, and the source is gone until GeoClue lets the
    // program ask again.
    static int ClientChanged(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        const char* interface = nullptr;
        if (sd_bus_message_read(signal, "s", &interface) <= 0) return 0;
        if (sd_bus_message_enter_container(signal, 'a', "{sv}") <= 0) return 0;
        while (sd_bus_message_enter_container(signal, 'e', "sv") > 0) {
            const char* name = nullptr;
            // An int, not a bool: sd-bus writes a 'b' value as a whole int.
            int active = 1;
            if (sd_bus_message_read(signal, "s", &name) <= 0) return 0;
            if (std::strcmp(name, "Active") == 0) {
                if (ReadVariant(signal, 'b', &active) && !active)
                    static_cast<GeoclueSource*>(userdata)->gone_ = true;
            } else if (sd_bus_message_skip(signal, "v") < 0) {
                // An entry must be read to its end before its container can be left, so the values
                // of other properties are stepped over.
                return 0;
            }
            if (sd_bus_message_exit_container(signal) < 0) return 0;
        }
        return 0;
    }

    // LocationUpdated(old, new): the new location's properties are fetched without waiting.
    static int Updated(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        auto* self = static_cast<GeoclueSource*>(userdata);
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(signal, "oo", &before, &after) <= 0) return 0;
        // Runs inside a bus handler, during a purge or a read, so the fetch is sent off and its
        // reply handled in a later round; a blocking call here would hold up the read.
        BusMessage get = self->link_->NewCall(kService, after, kProperties, "GetAll");
        if (get != nullptr && sd_bus_message_append(get.get(), "s", kLocation) >= 0)
            self->link_->CallAsync(get, kAnswerTimeout, &GeoclueSource::Located, self);
        return 0;
    }

    // A location replaced before its properties came is skipped; the next one follows.
    static int Located(sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto* self = static_cast<GeoclueSource*>(userdata);
        if (sd_bus_message_is_method_error(reply, nullptr)) return 0;
        // Starts from the defaults, so a speed or heading missing from this reply is unknown
        // rather than left over from the previous location.
        ServiceLocation location;
        if (!ReadLocation(reply, location)) return 0;
        // Stored before sending, because Send reads it. From here on the source repeats this
        // location.
        self->location_ = location;
        self->Send(Clock::now());
        return 0;
    }

    // Walks the a{sv} dictionary that GetAll returns, matching names against a table of the double
    // properties. False on a malformed reply or when a required property is missing; `location`
    // may then be partly filled.
    static bool ReadLocation(sd_bus_message* reply, ServiceLocation& location) {
        struct Field {
            const char* name;
            double ServiceLocation::*value;
        };
        static constexpr Field kFields[] = {
            {"Latitude", &ServiceLocation::latitude}, {"Longitude", &ServiceLocation::longitude},
            {"Accuracy", &ServiceLocation::accuracy}, {"Altitude", &ServiceLocation::altitude},
            {"Speed", &ServiceLocation::speed},       {"Heading", &ServiceLocation::heading},
        };
        int seen = 0;
        if (sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) return false;
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(reply, "s", &name) <= 0) return false;
            const Field* field = nullptr;
            for (const Field& f : kFields) {
                if (std::strcmp(f.name, name) == 0) field = &f;
            }
            if (field != nullptr) {
                // Only the three required properties count, and only when they hold a double. A
                // reply with latitude, longitude and altitude ends with a count of 2 and is
                // refused.
                if (ReadVariant(reply, 'd', &(location.*field->value)) &&
                    (field->value == &ServiceLocation::latitude ||
                     field->value == &ServiceLocation::longitude ||
                     field->value == &ServiceLocation::accuracy))
                    ++seen;
            } else if (std::strcmp(name, "Timestamp") == 0) {
                // The one property that is not a double: a variant holding a struct of seconds and
                // microseconds.
                if (sd_bus_message_enter_container(reply, 'v', "(tt)") <= 0 ||
                    sd_bus_message_read(reply, "(tt)", &location.seconds, &location.microseconds) <=
                        0 ||
                    sd_bus_message_exit_container(reply) < 0)
                    return false;
            } else if (sd_bus_message_skip(reply, "v") < 0) {
                return false;
            }
            if (sd_bus_message_exit_container(reply) < 0) return false;
        }
        // Without latitude, longitude and accuracy there is nothing to tell.
        return seen == 3;
    }

    std::unique_ptr<BusLink> link_;
    double fixAccuracy_;
    // Set by the signal handlers and never set back, so a source that is gone has to be opened
    // anew.
    bool gone_ = false;
    std::optional<ServiceLocation> location_;
    // Has a meaning only once `location_` is set; Send moves both along together.
    Clock::time_point nextRepeat_{};
    std::deque<char> queue_;
    LineRhythm rhythm_;
};

}  // namespace

std::unique_ptr<SerialSource> OpenGeoclueSource(const std::string& accuracy,
                                                std::chrono::milliseconds bound) {
    // Checked first, so a bad setting fails without touching the bus.
    const std::optional<double> fixAccuracy = FixAccuracy(accuracy);
    if (!fixAccuracy) return nullptr;
    // One deadline covers all the steps below: with a bound of 5000 ms, a GetClient that takes
    // 3000 leaves 2000 for the rest together.
    const BusDeadline deadline = Clock::now() + bound;
    std::unique_ptr<BusLink> link = BusLink::Open(deadline);
    if (link == nullptr) return nullptr;

    BusMessage get = link->NewCall(kService, kManagerPath, kManager, "GetClient");
    BusMessage reply = link->Call(get, deadline);
    const char* path = nullptr;
    if (reply == nullptr || sd_bus_message_read(reply.get(), "o", &path) <= 0) return nullptr;
    // `path` points into the reply message, so the text is copied for the calls and matches that
    // follow.
    const std::string client = path;

    const uint32_t level = kAccuracyExact;
    // Both are set before Start, since GeoClue decides on the request by the desktop ID and the
    // level asked for.
    if (!SetProperty(*link, client, "DesktopId", 's', DesktopId(), deadline) ||
        !SetProperty(*link, client, "RequestedAccuracyLevel", 'u', &level, deadline))
        return nullptr;
    // Taken before the move empties `link`; the BusLink itself stays where it is, so the reference
    // holds as long as `source` lives.
    BusLink& bus = *link;
    auto source = std::make_unique<GeoclueSource>(std::move(link), *fixAccuracy);
    if (!source->Watch(client)) return nullptr;
    // Refused when the person's agent says no, or when there is no agent to ask.
    BusMessage start = bus.NewCall(kService, client.c_str(), kClient, "Start");
    // On failure `source` is destroyed on return, and the connection it owns goes with it.
    if (bus.Call(start, deadline) == nullptr) return nullptr;
    return source;
}

}  // namespace platform
