// The opponents' first names, from many languages. The game splits the text at every line feed and keeps
// every piece, so the file has no final line feed and no blank lines: either would become a nameless racer.

#include "tools/assetgen/generators.h"
#include "tools/assetgen/raster.h"

#include <vector>

namespace assetgen {

void makeNames(Context& ctx) {
    std::vector<std::string> names = {
        "Amara", "Kofi",   "Zanele", "Chidi",     "Aisha",  "Tariq",  "Leila",  "Omar",   "Yusuf",  "Fatima",
        "Nadia", "Karim",  "Hana",   "Sora",      "Kenji",  "Yuki",   "Haruto", "Mei",    "Wei",    "Jun",
        "Lian",  "Minjun", "Jiwoo",  "Seoyeon",   "Arjun",  "Priya",  "Rohan",  "Ananya", "Kavya",  "Vikram",
        "Linh",  "Minh",   "Anh",    "Siti",      "Budi",   "Rizal",  "Malia",  "Tane",   "Aroha",  "Keanu",
        "Lucas", "Sofia",  "Mateo",  "Valentina", "Diego",  "Camila", "Thiago", "Lucia",  "Joao",   "Beatriz",
        "Emma",  "Louis",  "Chloe",  "Hugo",      "Elise",  "Jonas",  "Greta",  "Felix",  "Lena",   "Anouk",
        "Daan",  "Sanne",  "Astrid", "Lars",      "Ingrid", "Mikkel", "Freya",  "Eero",   "Aino",   "Oskar",
        "Liam",  "Olivia", "Noah",   "Ava",       "Ethan",  "Grace",  "Owen",   "Maeve",  "Finn",   "Ruby",
        "Ivan",  "Olga",   "Dmitri", "Katya",     "Marek",  "Zofia",  "Tomas",  "Petra",  "Andrei", "Ioana",
        "Nikos", "Eleni",  "Emre",   "Elif",      "Dara",   "Aziz",   "Nia",    "Tendai", "Amaru",  "Inti",
    };
    // A seeded shuffle mixes the languages, so neighbouring opponents rarely share one.
    Rng rng(ctx.stream(0x4E41));
    for (size_t i = names.size() - 1; i > 0; --i) std::swap(names[i], names[rng.below(static_cast<int>(i + 1))]);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "\n" : "") + names[i];
    ctx.writeText("HumanName.txt", text);
}

} // namespace assetgen
