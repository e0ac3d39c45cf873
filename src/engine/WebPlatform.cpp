// platform/Web.h, served by the current runtime's web client.
#include "engine/Runtime.h"
#include "engine/WebClient.h"
#include "platform/Web.h"

namespace ws::Web {

// There is no default case, so a compiler that checks switches can point out an outcome added
// without a name; a value outside the list gives "?".
const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Ok:
            return "ok";
        case Outcome::HttpError:
            return "http error";
        case Outcome::NotAPicture:
            return "not a picture";
        case Outcome::Offline:
            return "offline";
        case Outcome::BadAddress:
            return "bad address";
        case Outcome::CouldNotConnect:
            return "could not connect";
        case Outcome::TimedOut:
            return "timed out";
        case Outcome::TooLarge:
            return "too large";
        case Outcome::Failed:
            return "failed";
    }
    return "?";
}

// A 404 reads "http error (404): the server answered with status 404". A status of 0 means no
// answer came and is left out, as is any error text when the outcome is Ok.
std::string Answer::Describe() const {
    std::string s = OutcomeName(outcome);
    if (status > 0) s += " (" + std::to_string(status) + ")";
    if (!error.empty() && outcome != Outcome::Ok) s += ": " + error;
    return s;
}

// The callback shares ownership of the request, so the caller may drop the returned pointer and
// still be called. A caller may also pass an empty done and watch the request instead.
std::shared_ptr<const TextRequest> GetText(std::string_view url,
                                           std::function<void(const TextAnswer&)> done) {
    auto req = std::make_shared<TextRequest>();
    engine::Runtime::Current().web().GetText(std::string(url), [req, done = std::move(done)](TextAnswer a) {
        // Complete comes before done, because done is given the answer stored in the request, and
        // the moved-from one must not be read.
        req->Complete(std::move(a));
        if (done) done(req->answer());
    });
    return req;
}

// Works as GetText does, including for an answer that failed: done runs then too, so it has to
// look at the outcome before using the picture.
std::shared_ptr<const PictureRequest> GetPicture(std::string_view url,
                                                 std::function<void(const PictureAnswer&)> done) {
    auto req = std::make_shared<PictureRequest>();
    engine::Runtime::Current().web().GetPicture(std::string(url),
                                                [req, done = std::move(done)](PictureAnswer a) {
                                                    req->Complete(std::move(a));
                                                    if (done) done(req->answer());
                                                });
    return req;
}

int InFlight() { return engine::Runtime::Current().web().inFlight(); }

}  // namespace ws::Web
