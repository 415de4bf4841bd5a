#pragma once
// The in-memory image of a preferences store. Both stores serve every read from it; the file store also
// keeps it as the truth for the session when the file cannot be written.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>

namespace pw {

using PrefValue = std::variant<std::int32_t, float, std::string>;

// Kinds as stored in the file; the numbers are part of the file format.
enum class PrefKind : int { Int = 0, Float = 1, String = 2 };

[[nodiscard]] inline PrefKind kindOf(const PrefValue& v) noexcept { return static_cast<PrefKind>(v.index()); }

class PrefCache {
public:
    // The value under key if it holds a T; otherwise def (a key of another type reads as absent).
    template <class T> [[nodiscard]] T get(const std::string& key, const T& def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }
    // Returns false when key already held exactly v (same type, same bits), so a caller can skip the write.
    bool set(const std::string& key, PrefValue v);
    [[nodiscard]] bool has(const std::string& key) const { return values_.count(key) != 0; }
    [[nodiscard]] const PrefValue* find(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    template <class F> void forEachKey(F&& fn) const {
        for (const auto& kv : values_) fn(kv.first);
    }
    bool erase(const std::string& key) { return values_.erase(key) != 0; }
    void clear() { values_.clear(); }
    [[nodiscard]] std::size_t size() const noexcept { return values_.size(); }

private:
    std::unordered_map<std::string, PrefValue> values_;
};

} // namespace pw
