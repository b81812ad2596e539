// Chinese numerals and the era text of a year.
#include "engine/clsDate.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kZero = "零";

// The characters of a UTF-8 string, so a stray non-ASCII character counts once.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
            ++len;
        chars.push_back(text.substr(i, len));
        i += len;
    }
    return chars;
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes)
        if (text.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

}  // namespace

std::string clsDate::UpDigit(char c) {
    static constexpr std::string_view words[] = {"零", "一", "二", "三", "四",
                                                 "五", "六", "七", "八", "九"};
    return std::string(c >= '0' && c <= '9' ? words[c - '0'] : words[0]);
}

std::string clsDate::UpNumber(const std::string& digits) const {
    // Positions count from the units; 十 百 千 repeat in every group of four, 万 and 亿
    // mark the groups. One 零 stands for a run of zeros inside the number, none for
    // zeros at its end or directly below 万 or 亿.
    std::string_view s = digits;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    const std::vector<std::string_view> chars = characters(s);
    const std::size_t count = chars.size();
    auto digitAt = [&](std::size_t p) { return chars[count - p]; };  // p = 1 is the units
    auto groupHasDigit = [&](std::size_t from, std::size_t width) {
        for (std::size_t p = from; p < from + width && p <= count; ++p) {
            std::string_view c = digitAt(p);
            if (c.size() == 1 && c[0] >= '1' && c[0] <= '9')
                return true;
        }
        return false;
    };

    std::string result;
    for (std::size_t p = 1; p <= count; ++p) {
        std::string_view c = digitAt(p);
        std::string w = UpDigit(c.size() == 1 ? c[0] : '0');
        const bool zero = w == kZero;
        const std::size_t k = (p - 1) % 8 + 1;  // 1..8 within a group of eight
        if (p == 1) {
            if (zero)
                w.clear();
        } else if (k == 2 || k == 6) {
            if (!zero)
                w += "十";
        } else if (k == 3 || k == 7) {
            if (!zero)
                w += "百";
        } else if (k == 4 || k == 8) {
            if (!zero)
                w += "千";
        } else {
            // 万 (k = 5) or 亿 (k = 1 beyond the first group): written unless the whole
            // group below the next marker is zero, so 100000001 reads 一亿零一.
            std::string_view marker = k == 5 ? "万" : "亿";
            if (!zero)
                w += marker;
            else if (groupHasDigit(p, k == 5 ? 4 : 8))
                w = marker;
        }
        if (w == kZero && (result.empty() || startsWithAny(result, {"零", "万", "亿"})))
            continue;
        result.insert(0, w);
    }
    return result;
}

std::string clsDate::Era(int32_t Y) const {
    if (Y < 1875)
        return "未知";
    if (Y == 1875)
        return "清朝光绪元年";
    if (Y <= 1908)
        return "清朝光绪" + UpNumber(std::to_string(Y - 1874)) + "年";
    if (Y == 1909)
        return "清朝宣统元年";
    if (Y <= 1911)
        return "清朝宣统" + UpNumber(std::to_string(Y - 1908)) + "年";
    if (Y == 1912)
        return "中华民国元年";
    if (Y <= 1948)
        return "中华民国" + UpNumber(std::to_string(Y - 1911)) + "年";
    if (Y == 1949)
        return "中华人民共和国成立了";
    if (Y == 2000)
        return "千禧年";
    return "中华人民共和国成立" + UpNumber(std::to_string(Y - 1949)) + "周年";
}
