// The console memory API's INameCSVFiles: the engine's name and patch CSV files over the memory API's parameter calls.
#include "console/memapi/namecsvfiles.h"

#include "console/engine/namecsv.h"
#include "console/memapi/tapiinterfaceobject_p.h"
#include "memapi/imemapi.h"
#include "memapi/inamecsvfiles.h"

namespace NS_NameCSV {

namespace {

// The memory API's parameters as the name and patch files see them.
class MemApiAccess final : public ParamAccess
{
public:
    // Holds a reference, so the IMemAPI must outlive the accessor, which lives only for one
    // CSV_save or CSV_load call.
    explicit MemApiAccess(IMemAPI &api) : m_api(api) {}
    std::uint32_t channels(std::uint16_t element) const override
    {
        HRes err = 0;
        const int n = m_api.MAPI_getNumChannels(short(element), &err);
        // Answers 0 when the call fails or reports no channels, so the files see a failure as an
        // element without channels.
        return err >= 0 && n > 0 ? std::uint32_t(n) : 0;
    }
    std::int32_t value(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        HRes err = 0;
        const int v = m_api.MAPI_getIndParam(short(element), short(param), short(channel), false, &err);
        // -1 stands for any failed read; the HRes itself is dropped.
        return err >= 0 ? v : -1;
    }
    std::int32_t highest(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        HRes err = 0;
        const int v = m_api.MAPI_getIndParamMax(short(element), short(param), short(channel), &err);
        return err >= 0 ? v : -1;
    }
    bool setValue(std::uint16_t element, std::uint16_t param, std::uint16_t channel, std::int32_t value) override
    {
        // Writes with every dirty flag and kPostSend; true for any non-negative HRes.
        return m_api.MAPI_setIndParam(short(element), short(param), short(channel), value,
                                      m_api.MAPI_dirtyAllFlags(), IMemAPI::kPostSend)
               >= 0;
    }

private:
    IMemAPI &m_api;
};

class NameCSVFiles final : public TApiInterfaceObject<INameCSVFiles, IID_INameCSVFiles, IMemAPI>
{
public:
    using TApiInterfaceObject::TApiInterfaceObject;

    std::int32_t CSV_save(std::uint32_t kind, const QString &path) override
    {
        return saveFile(kind, MemApiAccess(*m_api), path);
    }
    std::int32_t CSV_load(std::uint32_t kind, const QString &path, Counts *counts) override
    {
        MemApiAccess params(*m_api);
        ReadCounts read;
        // WholeFileOrNothing asks the patch reading to apply all of the file or none of it.
        const std::int32_t res = loadFile(kind, params, path, PatchReading::WholeFileOrNothing, &read);
        // Counts is filled even when the load failed, from whatever the reader counted.
        if (counts) {
            *counts = Counts{read.applied, read.refused, {}};
            // Each refused row becomes its 4-byte label, a comma and its 4-byte source with
            // surrounding blanks trimmed.
            for (const ReadCounts::RefusedPatch &row : read.refusedPatches)
                counts->refusedRows.append(
                    {QString::fromLatin1(row.label, 4) + QLatin1Char(',') + QString::fromLatin1(row.source, 4).trimmed(),
                     row.known});
        }
        return res;
    }
};

} // namespace

INameCSVFiles *createNameCSVFiles(IMemAPI *api)
{
    // Null for a null api, so callers must check the result.
    return api ? new NameCSVFiles(api) : nullptr;
}

} // namespace NS_NameCSV
