// The shared test helpers that decide whether a test passes: a check that
// lets a wrong exception through would hide the very faults it is there for.

#include "base/exceptions.h"
#include "support/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

using test::ExpectThrowWithMessage;

TEST(ExpectThrowWithMessage, GivesBackTheExceptionOfTheClassOrOneDerived)
{
    const auto same = ExpectThrowWithMessage<EInOutError>([] { throw EInOutError(101); }, "Disk full");
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->Code(), 101);

    const auto derived = ExpectThrowWithMessage<EStreamError>([] { throw EFOpenError("Cannot open file x"); },
                                                              "Cannot open file x");
    ASSERT_TRUE(derived.has_value());
    EXPECT_EQ(derived->Message(), "Cannot open file x");
}

TEST(ExpectThrowWithMessage, FailsTheTestOnAnyOtherOutcome)
{
    struct Case {
        const char* name;
        void (*call)();
        const char* failure; // a part of the failure's text
    };
    const Case cases[] = {
        {"nothing thrown", [] {}, "nothing was thrown"},
        {"another message", [] { throw EFCreateError("Cannot create file y"); },
         "got the message \"Cannot create file y\""},
        {"a sibling class", [] { throw EFOpenError("Cannot create file x"); }, "qv::EFOpenError"},
        {"a base class", [] { throw EStreamError("Cannot create file x"); }, "qv::EStreamError"},
        {"not one of ours", [] { throw std::runtime_error("Cannot create file x"); }, "std::runtime_error"},
        {"not even a std::exception", [] { throw 42; }, "no class derived from std::exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<EFCreateError> result;
        EXPECT_NONFATAL_FAILURE(
            result = ExpectThrowWithMessage<EFCreateError>(c.call, "Cannot create file x"), c.failure);
        // Only a thrown EFCreateError comes back, whatever its message.
        EXPECT_EQ(result.has_value(), c.name == std::string("another message"));
    }
}

} // namespace
} // namespace qv
