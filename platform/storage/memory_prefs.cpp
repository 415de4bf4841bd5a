/*
 * Keeps preferences in memory only, so they vanish with the store. MemoryPrefs passes each call to
 * its PrefCache, where the type of the default or value picks the variant's alternative.
 * PrefCache::set, defined here too, uses sameBits to tell a real change from a repeat.
 */
#include "platform/storage/pref_cache.h"
#include "platform/storage/prefs.h"

#include <cstring>

namespace pw {

namespace {

// Types are compared first: the integer 1 and the float 1.0 differ, and std::get below cannot
// throw.
bool sameBits(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Compare bits, not values: 0 == -0 and NaN != NaN would both mislead a "nothing changed" check.
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

class MemoryPrefs final : public Prefs {
public:
    std::int32_t getInt(const std::string& key, std::int32_t def) override { return cache_.get(key, def); }
    float getFloat(const std::string& key, float def) override { return cache_.get(key, def); }
    std::string getString(const std::string& key, const std::string& def) override { return cache_.get(key, def); }
    void setInt(const std::string& key, std::int32_t v) override { cache_.set(key, v); }
    void setFloat(const std::string& key, float v) override { cache_.set(key, v); }
    void setString(const std::string& key, const std::string& v) override { cache_.set(key, v); }
    bool hasKey(const std::string& key) override { return cache_.has(key); }
    void deleteKey(const std::string& key) override { cache_.erase(key); }
    void deleteAll() override { cache_.clear(); }

private:
    PrefCache cache_;
};

} // namespace

bool PrefCache::set(const std::string& key, PrefValue v) {
    // Passes v as a copy, leaving it intact for the comparison and the move below when the key
    // already exists.
    auto [it, inserted] = values_.try_emplace(key, v);
    if (inserted) return true;
    if (sameBits(it->second, v)) return false;
    it->second = std::move(v);
    return true;
}

std::unique_ptr<Prefs> makeMemoryPrefs() { return std::make_unique<MemoryPrefs>(); }

} // namespace pw
