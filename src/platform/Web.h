#pragma once
// Web requests: a GET whose answer is read as text, and a GET whose answer is decoded as a
// picture (PNG or JPEG).
//
// Requests run in the background; the answer is delivered on the main loop, at the start of a
// later frame, never inside the call that sent the request. Each answer says whether the
// request failed at the network level (offline, a refused or timed-out connection, an answer
// over the size limit, an address that is not http or https) or whether an answer arrived;
// an answer with an HTTP error status is an answer (its body is there) and is reported as such.
//
// Two ways to wait, whichever suits the caller:
//   Web::GetText(url, [self = Ref<Me>(this)](const Web::TextAnswer& a) { if (self) ... });
//   auto r = Web::GetPicture(url);  co_await WaitUntil([p = r.get()] { return p->isDone(); });
// (the routine's local `r` keeps the request alive; capture the raw pointer, because g++ 12
// miscounts a shared_ptr captured by a lambda written inside a co_await expression)
// Callbacks run on the main loop; capture Ref<T> handles, not raw pointers.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Assets.h"

namespace ws::Web {

enum class Outcome {
    Ok,               // an answer arrived with a success status (below 400)
    HttpError,        // an answer arrived with status 400 or above; its body is kept
    NotAPicture,      // an answer arrived but it does not decode as a picture (pictures only)
    Offline,          // the device has no internet; nothing was sent
    BadAddress,       // not an absolute http or https address
    CouldNotConnect,  // name lookup, connection or TLS failed
    TimedOut,         // no complete answer within the time limit
    TooLarge,         // the answer grew past the size limit; the transfer was stopped
    Failed,           // any other transfer failure
};

// "ok", "http error", "not a picture", "offline", ...
const char* OutcomeName(Outcome o);

struct Answer {
    Outcome outcome = Outcome::Failed;
    long status = 0;    // the HTTP status when an answer arrived, else 0
    std::string error;  // what went wrong, for the debug log; empty on Ok
    std::string url;    // the address asked for
    // No answer arrived at all (the request never reached a server or was cut off).
    bool networkError() const {
        return outcome != Outcome::Ok && outcome != Outcome::HttpError && outcome != Outcome::NotAPicture;
    }
    // Text for the debug log: "ok (200)", "timed out: ...".
    std::string Describe() const;
};

struct TextAnswer : Answer {
    std::string text;  // the body, byte for byte
};

struct PictureAnswer : Answer {
    Sprite picture;  // decoded rgba pixels; empty unless an answer arrived and decoded
};

// A request in flight; completed on the main loop, just before its callback runs.
template <class A>
class Request {
public:
    bool isDone() const { return done_; }
    const A& answer() const { return answer_; }

    // For the implementation: completes the request (main loop only).
    void Complete(A a) {
        answer_ = std::move(a);
        done_ = true;
    }

private:
    bool done_ = false;
    A answer_;
};
using TextRequest = Request<TextAnswer>;
using PictureRequest = Request<PictureAnswer>;

std::shared_ptr<const TextRequest> GetText(std::string_view url,
                                           std::function<void(const TextAnswer&)> done = {});
std::shared_ptr<const PictureRequest> GetPicture(std::string_view url,
                                                 std::function<void(const PictureAnswer&)> done = {});

// Requests sent and not yet delivered to the main loop.
int InFlight();

}  // namespace ws::Web
