/*
 * Tests TMathParser through its fields: text goes into ParseString, Evaluate or Postfix runs, and
 * ResultValue, Failed and ErrorCode report back, with OnParseError and OnGetVar as events.
 * RecordingParser installs both handlers, logs each error code and each name asked for together
 * with Failed and ResultValue at that moment, and answers names from a map. Three outcomes are
 * kept apart: a numerical fault sets Failed and a zero result without an event; a syntax error
 * fires one event, then fails likewise with ErrorCode set; overflow and invalid operations throw
 * Error and keep the previous outcome. Expected values are compared bit for bit.
 */
#include "custom/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"

namespace quorvane {
namespace {

// SameExtended's ten-byte comparison and the expected values assume the 64-bit significand of the
// 80-bit format.
static_assert(std::numeric_limits<long double>::digits == 64, "expressions compute in the 80-bit format");

// Compares the ten bytes of the 80-bit format (the rest of a long double is
// padding), so that a wrong last bit or a negative zero shows.
testing::AssertionResult SameExtended(long double actual, long double expected) {
    if (std::memcmp(&actual, &expected, 10) == 0) return testing::AssertionSuccess();
    // 22 significant digits are more than the 21 needed to tell any two such values apart.
    return testing::AssertionFailure() << std::setprecision(22) << actual << " is not bit for bit " << expected;
}

// The argument, hidden from the compiler, so that the library functions of
// the expected values run in the C library as the parser's do instead of
// being folded at compile time with another last digit.
long double AtRunTime(long double value) {
    // Reading through a volatile forces a load at run time, so the compiler cannot know the value.
    volatile long double hidden = value;
    return hidden;
}

// b ^ x as expressions compute it: through ln and exp.
long double PowerThroughLn(long double base, long double exponent) {
    return std::exp(AtRunTime(exponent) * std::log(AtRunTime(base)));
}

std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// A parser that records the syntax errors it reports and the names it asks
// for, together with what Failed and ResultValue held at each event, and that
// knows the variables it is given.
class RecordingParser {
public:
    explicit RecordingParser(std::map<std::string, long double> known = {}) : variables(std::move(known)) {
        parser.OnParseError = [this](TMathParser& sender, int code) {
            EXPECT_EQ(&sender, &parser);
            parseErrors.push_back(code);
            // Recorded so the tests can tell whether the parser set its outcome before or after
            // firing the event.
            failedAtEvent = sender.Failed;
            resultAtEvent = sender.ResultValue;
        };
        parser.OnGetVar = [this](TMathParser& sender, std::string_view name, long double& value, bool& found) {
            EXPECT_EQ(&sender, &parser);
            // The parser must hand found over as false; only the handler sets it.
            EXPECT_FALSE(found);
            namesAsked.emplace_back(name);
            failedAtEvent = sender.Failed;
            resultAtEvent = sender.ResultValue;
            // An unknown name leaves found false, which the parser reports as error 3.
            if (const auto known = variables.find(std::string(name)); known != variables.end()) {
                value = known->second;
                found = true;
            }
        };
    }
    // Both handlers capture this, so a copy's parser would still report into the original
    // recorder.
    RecordingParser(const RecordingParser&) = delete;
    RecordingParser& operator=(const RecordingParser&) = delete;

    // The logs are cleared for each text, so every check sees only the events of this evaluation.
    void Evaluate(const std::string& text) {
        parseErrors.clear();
        namesAsked.clear();
        parser.ParseString = text;
        parser.Evaluate();
    }

    std::optional<PostfixProgram> Postfix(const std::string& text) {
        parseErrors.clear();
        namesAsked.clear();
        parser.ParseString = text;
        return parser.Postfix();
    }

    TMathParser parser;
    std::map<std::string, long double> variables;
    std::vector<int> parseErrors;
    std::vector<std::string> namesAsked;
    bool failedAtEvent = false;
    long double resultAtEvent = 0;
};

struct ValueCase {
    std::string text;
    long double expected;
};

// One recorder serves all cases, so each case also checks that nothing leaks into it from the case
// before.
void ExpectValues(const std::vector<ValueCase>& cases) {
    RecordingParser recorder;
    for (const ValueCase& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        recorder.Evaluate(testCase.text);
        EXPECT_FALSE(recorder.parser.Failed);
        EXPECT_EQ(recorder.parser.ErrorCode, 0);
        EXPECT_TRUE(recorder.parseErrors.empty());
        EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, testCase.expected));
    }
}

TEST(ParserValues, PrecedenceAndGrouping) {
    // ^ groups to the right, so 2^3^2 is 2^(3^2) = 2^9. Every power goes through ln and exp, hence
    // PowerThroughLn rather than exact values. A unary minus may follow a binary operator, as in
    // 2*-3, or 1--1 = 1-(-1) = 2. Spaces around tokens are ignored.
    ExpectValues({
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"8/4/2", 1},
        {"1-2-3", -4},
        {"7/2", 3.5L},
        {"1/3", 1.0L / 3},
        {"0.1+0.2*0.3", 0.1L + 0.2L * 0.3L},
        {"2^3^2", PowerThroughLn(2, PowerThroughLn(3, 2))},
        {"(2^3)^2", PowerThroughLn(PowerThroughLn(2, 3), 2)},
        {"2*3^2", 2 * PowerThroughLn(3, 2)},
        {"2^0.5", PowerThroughLn(2, 0.5L)},
        {"2^-2", PowerThroughLn(2, -2)},
        {"-5", -5},
        {"-2*3", -6},
        {"2*-3", -6},
        {"6/-4", -1.5L},
        {"-(-1)", 1},
        {"1--1", 2},
        {"-SQR(3)", -9},
        {"SQR(-3)", 9},
        {"  1 +  2 * 3  ", 7},
    });
}

TEST(ParserValues, PowersAreCloseToTheirExactValues) {
    RecordingParser recorder;
    // Through ln and exp a power is not exact. The tolerance is relative, 1e-15 of the expected
    // value, which is about 5.1e-13 for 512.
    const std::vector<ValueCase> cases = {{"2^3^2", 512}, {"2^0.5", std::sqrt(2.0L)}, {"2^-2", 0.25L}};
    for (const ValueCase& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        recorder.Evaluate(testCase.text);
        EXPECT_NEAR(static_cast<double>(recorder.parser.ResultValue), static_cast<double>(testCase.expected),
                    1e-15 * static_cast<double>(testCase.expected));
    }
}

TEST(ParserValues, Functions) {
    // Function names ignore case and may be followed by a space before "(". ROUND takes exact
    // halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2) but takes anything above a
    // half up. TRUNC drops the fraction toward zero.
    ExpectValues({
        {"sin(0)", 0},
        {"SIN (0)", 0},
        {"Sin(1)", std::sin(AtRunTime(1.0L))},
        {"COS(1)", std::cos(AtRunTime(1.0L))},
        {"ATAN(1)*4", std::numbers::pi_v<long double>},
        {"ATAN(1E4000)", std::atan(AtRunTime(1E4000L))},
        {"EXP(1)", std::numbers::e_v<long double>},
        {"LN(2)", std::log(AtRunTime(2.0L))},
        {"SQRT(2)", std::sqrt(AtRunTime(2.0L))},
        {"SQR(1.5)", 2.25L},
        {"ABS(-2.5)", 2.5L},
        {"abs(2.5)", 2.5L},
        {"ROUND(2.5)", 2},
        {"ROUND(3.5)", 4},
        {"ROUND(-2.5)", -2},
        {"ROUND(2.5000001)", 3},
        {"ROUND(-0.4)", 0},  // a whole number: no negative zero
        {"TRUNC(-2.7)", -2},
        {"TRUNC(2.9999)", 2},
        {"TRUNC(-0.5)", 0},
        {"SIN(SQRT(EXP(LN(4))))", std::sin(std::sqrt(std::exp(std::log(AtRunTime(4.0L)))))},
    });
}

TEST(ParserValues, FunctionDomainsIncludeTheirBounds) {
    // Each argument here sits exactly on a domain bound and must still be computed. ParserFaults
    // shows that the value just past each bound is marked failed.
    ExpectValues({
        {"COS(9E18)", std::cos(AtRunTime(9E18L))},
        {"COS(-9E18)", std::cos(AtRunTime(-9E18L))},
        {"SIN(9E18)", std::sin(AtRunTime(9E18L))},
        {"SIN(-9E18)", std::sin(AtRunTime(-9E18L))},
        {"EXP(11356)", std::exp(AtRunTime(11356.0L))},
        {"EXP(-11356)", std::exp(AtRunTime(-11356.0L))},
        {"ROUND(1E9)", 1E9L},
        {"ROUND(-1E9)", -1E9L},
        {"TRUNC(1E9)", 1E9L},
        {"TRUNC(-1E9)", -1E9L},
        {"SQR(1E2466)", 1E2466L * 1E2466L},
        {"SQR(-1E2466)", 1E2466L * 1E2466L},
        {"SQRT(0)", 0},
        {"LN(1E-4940)", std::log(AtRunTime(1E-4940L))},
        {"10^4931", PowerThroughLn(10, 4931)},
        {"10^-4931", PowerThroughLn(10, -4931)},
    });
}

TEST(ParserValues, Numerals) {
    // An exponent takes E or e, an optional sign and leading zeros, and a numeral may start or end
    // with its point. Underflow gives zero or a subnormal without an error. "1" followed by 79
    // zeros is 80 characters, the longest numeral accepted.
    ExpectValues({
        {"1E5", 100000},
        {"1e5", 100000},
        {"1E+2", 100},
        {"1E-0003", 0.001L},
        {"1.5E3", 1500},
        {".5+1", 1.5L},
        {"5.", 5},
        {"00012", 12},
        {"0.1", 0.1L},
        {"3.14159265358979323846", 3.14159265358979323846L},
        {"123456789012345678901234567890", 123456789012345678901234567890.0L},
        {"0.000000000000000000000000000000123", 0.000000000000000000000000000000123L},
        {"1E4931", 1E4931L},
        {"1.18973149535723176502E4932", std::numeric_limits<long double>::max()},
        {"1E-4940", 1E-4940L},  // subnormal, without an error
        {"1E-9999", 0},
        {"0E9999", 0},
        {"1" + std::string(79, '0'), 1E79L},
    });
}

// Numerals with few digits and a small decimal scale take a short way through
// one multiply or divide; every numeral must convert as the C library's
// correctly rounded conversion does.
TEST(ParserValues, NumeralsConvertAsTheCLibraryDoes) {
    // A fixed seed produces the same numerals on every run, so a failure repeats.
    std::mt19937 random(20240611);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    RecordingParser recorder;
    for (int i = 0; i < 20000; ++i) {
        std::string numeral;
        const int digitCount = between(1, 24);
        // -1 leaves the point out, 0 puts it first (".5") and digitCount puts it last ("5.").
        const int pointAt = between(-1, digitCount);  // -1: no point
        for (int digit = 0; digit < digitCount; ++digit) {
            if (digit == pointAt) numeral += '.';
            // The first digit is never 0, so no numeral has leading zeros.
            numeral += static_cast<char>('0' + between(digit == 0 ? 1 : 0, 9));
        }
        if (pointAt == digitCount) numeral += '.';
        if (between(0, 1) == 1) {
            // One exponent in four spans most of the extended range. The rest stay small, where
            // the short conversion path applies.
            const int exponent = between(0, 3) == 0 ? between(-4900, 4900) : between(-40, 40);
            numeral += between(0, 1) == 1 ? 'E' : 'e';
            // Negative exponents always carry their sign; positive ones get "+" half the time.
            if (exponent < 0 || between(0, 1) == 1) numeral += exponent < 0 ? '-' : '+';
            numeral += std::to_string(std::abs(exponent));
        }
        SCOPED_TRACE(numeral);
        recorder.Evaluate(numeral);
        ASSERT_FALSE(recorder.parser.Failed);
        // strtold on the same text gives the correctly rounded reference value.
        ASSERT_TRUE(SameExtended(recorder.parser.ResultValue, std::strtold(numeral.c_str(), nullptr)));
    }
}

TEST(ParserValues, LongTextsAreScannedToTheEnd) {
    // "1" and 39999 copies of "+1" make 79999 characters whose sum is 40000.
    const std::string sum = "1" + Repeated("+1", 39999);  // longer than 65535 characters
    ASSERT_GT(sum.size(), 65535u);
    // The other cases put runs of 70000 spaces before and after operands, so whitespace alone also
    // crosses that length.
    ExpectValues({
        {sum, 40000},
        {std::string(70000, ' ') + "5", 5},
        {"2*" + std::string(70000, ' ') + "3" + std::string(70000, ' '), 6},
    });
}

TEST(ParserFaults, MarkTheResultFailedWithoutAnEvent) {
    // Each text is a numerical fault: a division by zero, a base of ^ that is not positive, an
    // argument outside a function's domain, a power whose exponent times ln of the base leaves the
    // range, or the "!" mark. A fault early in a text still fails the whole text, as 1/0*5+3
    // shows.
    const std::vector<std::string> faults = {
        "1/0",
        "0/0",
        "1/(2-2)",
        "-2^2",  // the unary minus belongs to the base, which must be positive
        "(-3)^2",
        "-(2)^2",
        "0^2",
        "0^0",
        "10^4932",  // the exponent times ln 10 is beyond 11356
        "10^-4932",
        "1E10^1E4931",  // the exponent times ln of the base leaves the extended range
        "LN(0)",
        "LN(-1)",
        "SQRT(-1)",
        "SQRT(-1E-4940)",
        "ROUND(2E9)",
        "ROUND(1000000000.5)",
        "TRUNC(-1000000001)",
        "COS(9000000000000000001)",
        "SIN(-9000000000000000001)",
        "EXP(11356.000000000000001)",
        "EXP(-11356.000000000000001)",
        "SQR(1.000000000000000001E2466)",
        "!",
        "1+!",
        "2*(SIN(!",
        "!)))",  // the text after the mark is ignored
        "!+",
        "1/0*5+3",
    };
    RecordingParser recorder;
    for (const std::string& text : faults) {
        SCOPED_TRACE(text);
        // Evaluating "42" first shows that the zero result comes from the fault, not from an
        // earlier state.
        recorder.Evaluate("42");
        recorder.Evaluate(text);
        EXPECT_TRUE(recorder.parser.Failed);
        EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 0));
        EXPECT_EQ(recorder.parser.ErrorCode, 0);
        EXPECT_TRUE(recorder.parseErrors.empty());
    }
}

TEST(ParserFaults, ParsingGoesOnAfterAFault) {
    RecordingParser recorder({{"X", 3}});
    // Scanning goes on after the fault: X is still asked for twice, and no event fires.
    recorder.Evaluate("1/0+X*X");
    EXPECT_TRUE(recorder.parser.Failed);
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "X"}));
    EXPECT_TRUE(recorder.parseErrors.empty());

    // A syntax error after a fault is still reported, here code 4 for the stray ")".
    recorder.Evaluate("1/0)");
    EXPECT_TRUE(recorder.parser.Failed);
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{4});
    EXPECT_EQ(recorder.parser.ErrorCode, 4);

    // The "(" at the end gives code 3, as no operand follows it.
    recorder.Evaluate("LN(0)+(");
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{3});
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 0));
}

struct ErrorCase {
    std::string text;
    int code;
};

TEST(ParserSyntax, ErrorCodes) {
    // The codes as these cases show them: 3 where an operand is expected and none is found; 4
    // where an operand at top level is followed by something other than an operator; 5 where a
    // function name lacks "("; 6 inside parentheses that do not close correctly; 7 where an
    // exponent has no digit. An exponent takes at most four digits, and a numeral at most 80
    // characters.
    const std::vector<ErrorCase> cases = {
        {"", 3},         {"   ", 3},
        {"+1", 3},       {"--1", 3},
        {"-!", 3},       {"1+.", 3},
        {".", 3},        {".E5", 3},
        {"1+*2", 3},     {"()", 3},
        {"x", 3},  // no OnGetVar handler: every variable is unknown
        {"SIN2(1)", 3},  {"SINE(1)", 3},
        {"\t1", 3},  // a tab is no separator
        {"_a", 3},       {"\xc3\xa9", 3},
        {"1 2", 4},      {"2(3)", 4},
        {"2x", 4},       {"1)", 4},
        {"1!", 4},       {"1.2.3", 4},
        {"1,5", 4},      {"1E12345", 4},                   // the fifth exponent digit starts a second numeral
        {"1\t", 4},      {"1" + std::string(99, '0'), 4},  // a numeral ends after 80 characters
        {"SQRT 4", 5},   {"SQRT", 5},
        {"SIN-1", 5},    {"(1", 6},
        {"(1 2)", 6},    {"(1\t)", 6},
        {"SIN(1,2)", 6}, {"SIN(1", 6},
        {"1E", 7},       {"2E+", 7},
        {"2e-", 7},      {"1Ex", 7},
        {"1+2E", 7},     {std::string(79, '1') + "E5", 7},  // the 80-character limit cuts the exponent's digits off
    };
    RecordingParser recorder;
    for (const ErrorCase& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // Starting from 42 lets resultAtEvent show that the old result is still in place when the
        // event fires.
        recorder.Evaluate("42");
        recorder.Evaluate(testCase.text);
        EXPECT_EQ(recorder.parseErrors, std::vector<int>{testCase.code});
        EXPECT_FALSE(recorder.failedAtEvent);  // the outcome is set after the event
        EXPECT_TRUE(SameExtended(recorder.resultAtEvent, 42));
        EXPECT_TRUE(recorder.parser.Failed);
        EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 0));
        EXPECT_EQ(recorder.parser.ErrorCode, testCase.code);
    }
}

TEST(ParserSyntax, ErrorsWithoutAHandlerStillFail) {
    // No handler is installed, yet the outcome is set all the same.
    TMathParser parser;
    parser.ParseString = "(1";
    parser.Evaluate();
    EXPECT_TRUE(parser.Failed);
    EXPECT_EQ(parser.ErrorCode, 6);
    EXPECT_TRUE(SameExtended(parser.ResultValue, 0));
}

TEST(ParserSyntax, ABadExponentStopsScanningAtOnce) {
    RecordingParser recorder({{"X", 1}, {"Y", 2}});
    // The error at "1E+" ends scanning, so Y is never asked for.
    recorder.Evaluate("X+1E+Y");
    EXPECT_EQ(recorder.namesAsked, std::vector<std::string>{"X"});
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{7});

    // The space after E already fails the exponent, so Y is never reached.
    recorder.Evaluate("1E Y");
    EXPECT_TRUE(recorder.namesAsked.empty());
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{7});
}

TEST(ParserSyntax, ScanningStopsAtTheFirstError) {
    RecordingParser recorder({{"X", 1}});
    // Y is asked for before its place is found to be wrong, which gives code 4; Z is never
    // scanned.
    recorder.Evaluate("X Y Z");
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{4});
}

TEST(ParserVariables, ValuesComeFromTheHandlerInTextOrder) {
    // "SIN2" and "e" are plain names here, neither a function nor an exponent.
    RecordingParser recorder({{"X", 3}, {"R1", 0.1L}, {"G1", 200}, {"my_var2", -7}, {"SIN2", 5}, {"e", 2}});
    recorder.Evaluate("X*X");
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 9));
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "X"}));

    recorder.Evaluate("R1 + G1*my_var2 - SIN2");
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 0.1L + 200 * -7.0L - 5));
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"R1", "G1", "my_var2", "SIN2"}));

    recorder.Evaluate("-e^X");  // "e" is a name; the unary minus makes the base negative
    EXPECT_TRUE(recorder.parser.Failed);
    recorder.Evaluate("e^X");
    // With e = 2 and X = 3, e^X is 2^3, computed through ln and exp.
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, PowerThroughLn(2, 3)));

    recorder.Evaluate("x*X");  // names keep their case
    EXPECT_EQ(recorder.namesAsked, std::vector<std::string>{"x"});
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{3});
    EXPECT_TRUE(recorder.parser.Failed);
}

TEST(ParserVariables, AValueWithoutFoundIsAnUnknownName) {
    TMathParser parser;
    // The handler sets a value but leaves found false, so Y counts as unknown.
    parser.OnGetVar = [](TMathParser&, std::string_view, long double& value, bool&) { value = 5; };
    parser.ParseString = "Y";
    parser.Evaluate();
    EXPECT_TRUE(parser.Failed);
    EXPECT_EQ(parser.ErrorCode, 3);
}

TEST(ParserVariables, AnErrorFromTheHandlerLeavesEvaluate) {
    RecordingParser recorder;
    recorder.Evaluate("42");
    recorder.parser.OnGetVar = [](TMathParser&, std::string_view, long double&, bool&) {
        throw Error("no such pixel");
    };
    recorder.parser.ParseString = "1+X";
    // The handler's exception passes out of Evaluate. Failed and ResultValue stay as "42" left
    // them, and no event fires.
    EXPECT_THROW(recorder.parser.Evaluate(), Error);
    EXPECT_FALSE(recorder.parser.Failed);
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 42));
    EXPECT_TRUE(recorder.parseErrors.empty());
}

// Expects Evaluate to throw Error with the message, leaving the previous
// result and Failed false, without a syntax error event.
void ExpectThrown(RecordingParser& recorder, const std::string& text, const std::string& message) {
    SCOPED_TRACE(text);
    recorder.Evaluate("42");
    try {
        recorder.Evaluate(text);
        // Reached only if Evaluate returned normally.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), message);
    }
    EXPECT_FALSE(recorder.parser.Failed);
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 42));
    EXPECT_TRUE(recorder.parseErrors.empty());
}

TEST(ParserOverflow, LeavesEvaluateAsAnError) {
    RecordingParser recorder;
    for (const std::string text : {"1E4000*1E4000", "1.1E4932+1.1E4932", "-1.1E4932-1.1E4932", "1E4000/1E-4000",
                                   "1E5000", "2E4932", "1 1E5000", "1/0+1E4000*1E4000", "SQR(1E2466)*2"}) {
        ExpectThrown(recorder, text, "Floating point overflow");
    }
}

TEST(ParserOverflow, ResultsTooSmallBecomeZeroOrSubnormal) {
    // Results below the smallest normal value become a subnormal or zero, with neither an
    // exception nor a fault.
    ExpectValues({
        {"1E-4000*1E-4000", 0},
        {"1E-4000/1E4000", 0},
        {"1E-2470*1E-2470", 1E-2470L * 1E-2470L},
        {"1E-4940/2", 1E-4940L / 2},
    });
}

TEST(ParserOverflow, InfiniteVariablesFollowTheFloatingPointRules) {
    const long double infinity = std::numeric_limits<long double>::infinity();
    RecordingParser recorder({{"I", infinity}, {"N", std::numeric_limits<long double>::quiet_NaN()}});
    // Infinity minus infinity and infinity times zero are invalid operations, so they throw.
    ExpectThrown(recorder, "I-I", "Invalid floating point operation");
    ExpectThrown(recorder, "I*0", "Invalid floating point operation");

    recorder.Evaluate("I+1");  // no overflow: the operand was infinite already
    EXPECT_FALSE(recorder.parser.Failed);
    EXPECT_TRUE(std::isinf(recorder.parser.ResultValue));

    recorder.Evaluate("N+1");
    EXPECT_FALSE(recorder.parser.Failed);
    EXPECT_TRUE(std::isnan(recorder.parser.ResultValue));

    // Functions and powers with an infinite or NaN operand are faults, not exceptions.
    for (const std::string text : {"SIN(I)", "EXP(N)", "SQRT(N)", "I^0", "N^2", "2^N", "ROUND(N)"}) {
        SCOPED_TRACE(text);
        recorder.Evaluate(text);
        EXPECT_TRUE(recorder.parser.Failed);
    }
}

std::string NestedParentheses(int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); }

// NestedSums(2) is "1+(1+(1+1))" = 4; each level adds one more 1, so NestedSums(3) is 5.
std::string NestedSums(int depth) { return Repeated("1+(", depth) + "1+1" + std::string(depth, ')'); }

std::string NestedSines(int depth) { return Repeated("SIN(", depth) + "1" + std::string(depth, ')'); }

// These depths are the most the parser's stack holds for each shape; OneLevelMoreIsErrorOne shows
// that one level more fails.
TEST(ParserStack, DeepestNestingThatFits) {
    long double sine = 1;
    // The expected value applies sin six times to 1, matching NestedSines(6).
    for (int i = 0; i < 6; ++i) sine = std::sin(AtRunTime(sine));
    ExpectValues({
        {NestedParentheses(12), 1},
        {NestedSums(3), 5},
        {NestedSines(6), sine},
    });
}

TEST(ParserStack, OneLevelMoreIsErrorOne) {
    RecordingParser recorder;
    for (const std::string& text :
         {NestedParentheses(13), NestedSums(4), NestedSines(7), NestedParentheses(100000), Repeated("-(", 50000)}) {
        SCOPED_TRACE(text.substr(0, 40));
        recorder.Evaluate(text);
        EXPECT_EQ(recorder.parseErrors, std::vector<int>{1});
        EXPECT_TRUE(recorder.parser.Failed);
        EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 0));
    }
}

TEST(ParserStack, TheTokenAfterAFailedPushIsStillScanned) {
    RecordingParser recorder({{"X", 1}, {"Y", 2}});
    recorder.Evaluate("1+(1+(1+(1+(1+X Y");  // X finds the stack full
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "Y"}));
    // Y standing right after X would be error 4 on its own, but only the first error is reported.
    EXPECT_EQ(recorder.parseErrors, std::vector<int>{1});
}

TEST(ParserState, EachEvaluationStartsAfresh) {
    TMathParser parser;
    // A new parser starts not failed, with its result and error code at zero.
    EXPECT_FALSE(parser.Failed);
    EXPECT_TRUE(SameExtended(parser.ResultValue, 0));
    EXPECT_EQ(parser.ErrorCode, 0);

    RecordingParser recorder({{"X", 3}});
    // The failing text sets code 1, and the next good evaluation resets ErrorCode to 0.
    recorder.Evaluate(NestedParentheses(13));
    recorder.Evaluate("7");
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 7));
    EXPECT_EQ(recorder.parser.ErrorCode, 0);

    recorder.Evaluate("1/0");
    recorder.Evaluate("X+1");  // Failed is cleared at the start, the old result kept until the end
    EXPECT_FALSE(recorder.failedAtEvent);
    EXPECT_TRUE(SameExtended(recorder.resultAtEvent, 0));
    EXPECT_FALSE(recorder.parser.Failed);
    EXPECT_TRUE(SameExtended(recorder.parser.ResultValue, 4));
}

// A program written out: numerals by value, variables by name, operations by
// their sign ("neg" for the unary minus), functions by name.
std::string Written(const PostfixProgram& program) {
    // Both tables are indexed by the enumerators' integer values.
    static const char* const functionNames[] = {"ABS",   "ATAN", "COS",  "EXP", "LN",
                                                "ROUND", "SIN",  "SQRT", "SQR", "TRUNC"};
    static const char* const operationSigns[] = {"", "+", "-", "*", "/", "^", "neg", ""};
    std::ostringstream written;
    for (const PostfixStep& step : program) {
        // tellp is above zero once anything has been written, so steps are separated by single
        // spaces.
        if (written.tellp() > 0) written << ' ';
        if (step.operation == expression::Operation::Function)
            written << functionNames[static_cast<int>(step.function)];
        else if (step.operation != expression::Operation::Push)
            written << operationSigns[static_cast<int>(step.operation)];
        else if (!step.variableName.empty())
            written << step.variableName;
        else
            written << step.value;
    }
    return written.str();
}

TEST(ParserPostfix, TheReductionsInTheOrderTheParserPerformsThem) {
    struct Case {
        std::string text;
        std::string program;
    };
    // Steps appear in the order the reductions happen. The left operands of - and / reduce first,
    // ^ waits for its right side, and "-2^2" shows the unary minus applied to 2 before the power.
    // Parentheses leave no step.
    const std::vector<Case> cases = {
        {"1+2*3", "1 2 3 * +"},
        {"1-2-3", "1 2 - 3 -"},
        {"8/4/2", "8 4 / 2 /"},
        {"2^3^2", "2 3 2 ^ ^"},
        {"-2^2", "2 neg 2 ^"},
        {"2*-3", "2 3 neg *"},
        {"-(X-1)", "X 1 - neg"},
        {"SIN(X)*sqrt (y+.5)", "X SIN y 0.5 + SQRT *"},
        {NestedParentheses(12), "1"},
        {"1/0+1E4000*1E4000", "1 0 / 1e+4000 1e+4000 * +"},  // nothing is computed: no fault, no overflow
    };
    RecordingParser recorder({{"X", 3}, {"y", 4}});
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const std::optional<PostfixProgram> program = recorder.Postfix(testCase.text);
        ASSERT_TRUE(program.has_value());
        EXPECT_EQ(Written(*program), testCase.program);
        EXPECT_EQ(recorder.parser.ErrorCode, 0);
    }
}

TEST(ParserPostfix, NoProgramWhereTheTextDoesNotParseCompletely) {
    // Postfix returns no program for a syntax error or a fault mark and fires no event. ErrorCode
    // takes the syntax code, or 0 for a fault mark.
    const std::vector<ErrorCase> cases = {
        {"1 2", 4}, {"(1", 6},  {"SQRT 4", 5}, {"x*X", 3}, {"1E", 7}, {NestedParentheses(13), 1},
        {"!", 0},   {"1+!", 0},  // a fault mark, no syntax error
    };
    RecordingParser recorder({{"X", 3}});
    // "1/0" sets Failed first, so the loop can check that Postfix leaves it set.
    recorder.Evaluate("1/0");
    for (const ErrorCase& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_FALSE(recorder.Postfix(testCase.text).has_value());
        EXPECT_EQ(recorder.parser.ErrorCode, testCase.code);
        EXPECT_TRUE(recorder.parseErrors.empty());
        EXPECT_TRUE(recorder.parser.Failed);  // the outcome of the last Evaluate stays
    }
}

TEST(ParserPostfix, ScansAsEvaluateDoes) {
    RecordingParser recorder({{"X", 1}, {"Y", 2}});
    recorder.Postfix("X+Y*X");
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "Y", "X"}));
    recorder.Postfix("1+(1+(1+(1+(1+X Y");  // X finds the stack full, Y is scanned all the same
    EXPECT_EQ(recorder.namesAsked, (std::vector<std::string>{"X", "Y"}));

    // An overflow while converting a numeral, or an exception from the handler, leaves Postfix
    // just as it leaves Evaluate.
    EXPECT_THROW(recorder.Postfix("X+1E5000"), Error);
    recorder.parser.OnGetVar = [](TMathParser&, std::string_view, long double&, bool&) {
        throw Error("no such pixel");
    };
    EXPECT_THROW(recorder.Postfix("1+X"), Error);
}

}  // namespace
}  // namespace quorvane
