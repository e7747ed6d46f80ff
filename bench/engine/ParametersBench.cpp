/*
 * Times building the parameter store from the embedded CSV table, alone and with a name map on
 * top, reading the settings table into a tree, and two calls on a finished store. The building
 * benchmarks create their objects inside the loop, so destruction is timed as well. The other two
 * build one store before the loop and step through its indices.
 */
#include "BinaryData.h"
#include "CsvTableReader.h"
#include "ParameterNameMap.h"
#include "ParametersManager.h"

#include <benchmark/benchmark.h>

// The processor's first step: the parameter store from the embedded table.
static void BM_BuildParameterStore (benchmark::State& state)
{
    for (auto _ : state)
    {
        ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
        benchmark::DoNotOptimize (store.getNumParameters());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * BinaryData::PARAMETERS_csvSize);
}
BENCHMARK (BM_BuildParameterStore)->Unit (benchmark::kMicrosecond);

static void BM_BuildStoreAndNameMap (benchmark::State& state)
{
    for (auto _ : state)
    {
        ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
        // The map is built from the store's tree, so the store comes first; the time beyond
        // BM_BuildParameterStore is the map's share.
        ParameterNameMap names (store.getParameterTree());
        benchmark::DoNotOptimize (names.size());
    }
}
BENCHMARK (BM_BuildStoreAndNameMap)->Unit (benchmark::kMicrosecond);

static void BM_ReadSettingsTable (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto tree = CsvTableReader::createValueTreeFromCsvBinary (
            BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize, CsvTableReader::Variant::processor);
        benchmark::DoNotOptimize (tree.getNumChildren());
    }
}
BENCHMARK (BM_ReadSettingsTable)->Unit (benchmark::kMicrosecond);

static void BM_HostValueRoundTrip (benchmark::State& state)
{
    ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    int i = 0;

    for (auto _ : state)
    {
        store.setHostValue (i, 0.25f);
        benchmark::DoNotOptimize (store.getHostValue (i));
        // Wraps after index 195, as (195 + 1) % 196 is 0, so the table must hold at least 196
        // parameters.
        i = (i + 1) % 196;
    }
}
BENCHMARK (BM_HostValueRoundTrip);

static void BM_ParameterText (benchmark::State& state)
{
    ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    int i = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (store.getParameterText (i));
        i = (i + 1) % 196;
    }
}
BENCHMARK (BM_ParameterText);
