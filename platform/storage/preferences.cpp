/*
 * Forwards each static call to the preferences store of the engine that is current at that moment,
 * keeping no reference between calls.
 */
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

namespace pw {

std::int32_t Preferences::getInt(const std::string& key, std::int32_t def) {
    return Engine::current().prefs().getInt(key, def);
}
float Preferences::getFloat(const std::string& key, float def) { return Engine::current().prefs().getFloat(key, def); }
std::string Preferences::getString(const std::string& key, const std::string& def) {
    return Engine::current().prefs().getString(key, def);
}
void Preferences::setInt(const std::string& key, std::int32_t v) { Engine::current().prefs().setInt(key, v); }
void Preferences::setFloat(const std::string& key, float v) { Engine::current().prefs().setFloat(key, v); }
void Preferences::setString(const std::string& key, const std::string& v) {
    Engine::current().prefs().setString(key, v);
}
bool Preferences::hasKey(const std::string& key) { return Engine::current().prefs().hasKey(key); }
void Preferences::deleteKey(const std::string& key) { Engine::current().prefs().deleteKey(key); }
// PrefsBatch cannot be copied or moved, so it is built directly in the caller's variable and
// begins and ends once. It refers to this store, which must outlive it; a discarded result would
// close the batch at once.
PrefsBatch Preferences::batch() { return PrefsBatch(Engine::current().prefs()); }

} // namespace pw
