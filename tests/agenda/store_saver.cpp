// Saves the same events over and over, each round one version further, until killed:
// the other half of the store's kill test. Usage: agenda_store_saver DIR COUNT [--once]
#include "agenda/store/EventStore.h"
#include "store_events.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    EventStore store(QString::fromLocal8Bit(argv[1]));
    int count = std::atoi(argv[2]);
    bool once = argc > 3 && std::strcmp(argv[3], "--once") == 0;
    // Go on from the versions on disk, so every event's version only grows.
    int version = 0;
    for (const agenda::Event& event : store.load().events)
        if (auto v = store_events::versionOf(event))
            version = std::max(version, v->second);
    do {
        ++version;
        for (int k = 0; k < count; ++k) {
            QString error;
            if (!store.save(store_events::eventOf(k, version), &error)) {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                return 1;
            }
        }
    } while (!once);
    return 0;
}
