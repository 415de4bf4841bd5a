#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

#include <map>
#include <variant>

namespace pw {

namespace {
class MemoryPrefs final : public Prefs {
public:
    std::int32_t getInt(const std::string& k, std::int32_t def) override {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<std::int32_t>(it->second) ? std::get<std::int32_t>(it->second) : def;
    }
    float getFloat(const std::string& k, float def) override {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : def;
    }
    std::string getString(const std::string& k, const std::string& def) override {
        auto it = values_.find(k);
        return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : def;
    }
    void setInt(const std::string& k, std::int32_t v) override { values_[k] = v; }
    void setFloat(const std::string& k, float v) override { values_[k] = v; }
    void setString(const std::string& k, const std::string& v) override { values_[k] = v; }
    bool hasKey(const std::string& k) override { return values_.count(k) != 0; }
    void deleteKey(const std::string& k) override { values_.erase(k); }
    void deleteAll() override { values_.clear(); }

private:
    std::map<std::string, std::variant<std::int32_t, float, std::string>> values_;
};
} // namespace

std::unique_ptr<Prefs> makeMemoryPrefs() { return std::make_unique<MemoryPrefs>(); }

std::int32_t Preferences::getInt(const std::string& key, std::int32_t def) { return Engine::current().prefs().getInt(key, def); }
float Preferences::getFloat(const std::string& key, float def) { return Engine::current().prefs().getFloat(key, def); }
std::string Preferences::getString(const std::string& key, const std::string& def) {
    return Engine::current().prefs().getString(key, def);
}
void Preferences::setInt(const std::string& key, std::int32_t v) { Engine::current().prefs().setInt(key, v); }
void Preferences::setFloat(const std::string& key, float v) { Engine::current().prefs().setFloat(key, v); }
void Preferences::setString(const std::string& key, const std::string& v) { Engine::current().prefs().setString(key, v); }
bool Preferences::hasKey(const std::string& key) { return Engine::current().prefs().hasKey(key); }
void Preferences::deleteKey(const std::string& key) { Engine::current().prefs().deleteKey(key); }

} // namespace pw
