/*
 * Finds a SANE option by name, then writes its current and allowed values into an answer body or
 * sets it, converting between SANE words and the doubles and strings that messages carry. Each
 * public function starts with Find, which also yields the index that sane_control_option needs. A
 * missing, inactive, mistyped or unreadable option makes the describe functions answer a lone 0
 * and the setters SANE_STATUS_UNSUPPORTED.
 */
#include "platform/dsm/driver_options.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace quorvane::dsm {
namespace {

const SANE_Option_Descriptor* Find(SANE_Handle device, const std::string& name, SANE_Int& index) {
    // Index 0 is skipped, and the scan ends at the first null descriptor. A matching name on an
    // inactive option stops the search with null; later options are not looked at.
    for (index = 1;; ++index) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(device, index);
        if (option == nullptr) return nullptr;
        if (option->name != nullptr && std::string_view(option->name) == name)
            return SANE_OPTION_IS_ACTIVE(option->cap) ? option : nullptr;
    }
}

bool IsNumber(const SANE_Option_Descriptor& option) {
    // Only single-word options count, because DescribeNumber and SetNumber pass exactly one
    // SANE_Word to sane_control_option.
    return (option.type == SANE_TYPE_INT || option.type == SANE_TYPE_FIXED) && option.size == sizeof(SANE_Word);
}

double FromWord(const SANE_Option_Descriptor& option, SANE_Word word) {
    // Fixed words are 16.16, so 300 << 16 gives 300.0; integers pass unchanged.
    return option.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : word;
}

}  // namespace

void DescribeStrings(SANE_Handle device, const std::string& name, MessageWriter& answer) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = Find(device, name, index);
    std::string current;
    if (option != nullptr && option->type == SANE_TYPE_STRING && option->size > 0 &&
        option->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        // The buffer spans the option's whole size so any value fits; c_str below stops at the
        // driver's terminating NUL.
        current.assign(static_cast<std::size_t>(option->size), '\0');
        if (sane_control_option(device, index, SANE_ACTION_GET_VALUE, current.data(), nullptr) == SANE_STATUS_GOOD) {
            std::vector<std::string> values;
            for (const SANE_String_Const* value = option->constraint.string_list; *value != nullptr; ++value)
                values.emplace_back(*value);
            // The count goes before the values so the reader knows how many texts follow.
            answer.Integer(1).Text(current.c_str()).Integer(static_cast<std::int64_t>(values.size()));
            for (const std::string& value : values) answer.Text(value);
            return;
        }
    }
    answer.Integer(0);
}

void DescribeNumber(SANE_Handle device, const std::string& name, MessageWriter& answer) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = Find(device, name, index);
    SANE_Word current = 0;
    if (option == nullptr || !IsNumber(*option) ||
        (option->constraint_type != SANE_CONSTRAINT_RANGE && option->constraint_type != SANE_CONSTRAINT_WORD_LIST) ||
        sane_control_option(device, index, SANE_ACTION_GET_VALUE, &current, nullptr) != SANE_STATUS_GOOD) {
        answer.Integer(0);
        return;
    }
    std::vector<double> list;
    double minimum = 0, maximum = 0, step = 0;
    if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        minimum = FromWord(*option, option->constraint.range->min);
        maximum = FromWord(*option, option->constraint.range->max);
        step = FromWord(*option, option->constraint.range->quant);
    } else {
        const SANE_Word* words = option->constraint.word_list;
        // words[0] is the list's length and the values follow: {3, 75, 150, 300} yields 75, 150
        // and 300.
        for (SANE_Word i = 1; i <= words[0]; ++i) list.push_back(FromWord(*option, words[i]));
        if (list.empty()) {
            answer.Integer(0);
            return;
        }
        // A word list has no step, so step stays 0; a range sends a count of 0 and no list.
        minimum = *std::min_element(list.begin(), list.end());
        maximum = *std::max_element(list.begin(), list.end());
    }
    answer.Integer(1).Integer(option->unit).Number(minimum).Number(maximum).Number(step);
    answer.Integer(static_cast<std::int64_t>(list.size()));
    for (double value : list) answer.Number(value);
    answer.Number(FromWord(*option, current));
}

SANE_Status SetString(SANE_Handle device, const std::string& name, const std::string& value) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = Find(device, name, index);
    if (option == nullptr || option->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(option->cap))
        return SANE_STATUS_UNSUPPORTED;
    std::string buffer = value;
    // The value is NUL-padded to at least the option's size and always keeps room for a
    // terminator: 3 characters into a 32-byte option give 32 bytes, 40 characters give 41.
    buffer.resize(std::max<std::size_t>(static_cast<std::size_t>(option->size), value.size() + 1), '\0');
    return sane_control_option(device, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
}

SANE_Status SetNumber(SANE_Handle device, const std::string& name, double value) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = Find(device, name, index);
    if (option == nullptr || !IsNumber(*option) || !SANE_OPTION_IS_SETTABLE(option->cap))
        return SANE_STATUS_UNSUPPORTED;
    // Integers round to the nearest, halves away from zero, so 2.5 becomes 3.
    SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
    return sane_control_option(device, index, SANE_ACTION_SET_VALUE, &word, nullptr);
}

}  // namespace quorvane::dsm
