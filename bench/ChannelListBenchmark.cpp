/*
 * Times turning one synthetic sign-in answer into a channel list model. The answer string and
 * options are built once, outside the timed loop, and each iteration parses the same string and
 * builds a fresh ChannelList from it.
 */
#include "protocol/LoginAnswer.h"
#include "tv/ChannelList.h"

#include <benchmark/benchmark.h>

// A sign-in with 10,000 channels and 1,000 catalogue entries: parse the
// answer and build the list model (no widgets).
static void BM_LoginAnswerToChannelList(benchmark::State &state)
{
    QString answer;
    // Every seventh channel (i = 0, 7, 14, …) carries the "ro_" prefix, so prefixed and plain
    // names are mixed.
    for (int i = 0; i < 10000; ++i)
        answer += QStringLiteral("%1Channel %2,").arg(i % 7 == 0 ? QStringLiteral("ro_") : QString()).arg(i);
    answer += QStringLiteral("@A00");
    for (int i = 0; i < 1000; ++i)
        answer += QStringLiteral("Category %1_Title %2;").arg(i % 25).arg(i);

    ChannelList::Options options;
    options.network = QStringLiteral("velmar");
    // Names of even length report a thumbnail, so about half the entries take each branch.
    options.hasThumbnail = [](const QString &name) { return name.size() % 2 == 0; };
    for (auto _ : state) {
        ChannelList list;
        list.build(LoginAnswer::parse(answer), options);
        // Touching the entries keeps the build from being optimised away.
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.SetLabel("10000 channels, 1000 catalogue entries");
}
BENCHMARK(BM_LoginAnswerToChannelList)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
