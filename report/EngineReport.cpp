#include "EngineReport.h"

#include <cmath>
#include <cstdio>

#include "Pelicor.h"
#include "amd/AdlBlock.h"
#include "core/EngineCore.h"
#include "gpudb/GpuDbLookup.h"
#include "opencl/ClInventory.h"
#include "core/TextField.h"
#include "d3d/D3dInventory.h"
#include "d3d/D3dText.h"
#include "vulkan/VulkanInventory.h"
#include "vulkan/VulkanText.h"

namespace report {

namespace {

std::string str(const char* s) { return s ? std::string(s) : std::string(); }

const char* dbSourceName(int source) {
    switch (source) {
    case Pelicornm::kGpuDbSourceClassic: return "classic";
    case Pelicornm::kGpuDbSourceModern: return "modern";
    case Pelicornm::kGpuDbSourcePciIds: return "pci.ids";
    default: return "none";
    }
}

std::string hex4(int v) {
    if (v < 0) return std::to_string(v);
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(v));
    return buf;
}

Json primaryAdapter(Pelicor& e) {
    Json j;
    j["found"] = e.isPrimaryAdapterFound();
    j["vendor_kind"] = e.getVendorKind();
    j["vendor_id"] = hex4(e.getVendorId());
    j["device_id"] = hex4(e.getDeviceId());
    j["sub_vendor_id"] = hex4(e.getSubVendorId());
    j["sub_device_id"] = hex4(e.getSubDeviceId());
    j["display_device_string"] = str(e.getDisplayDeviceString());
    j["name"] = str(e.getPrimaryGpuName());
    j["codename"] = str(e.getPrimaryGpuCodename());
    j["db_row"] = e.getPrimaryDbIndex();
    j["db_renderer_name"] = str(e.getDbRendererName());
    j["driver_description"] = str(e.getDriverDescription());
    j["driver_version"] = str(e.getDriverVersionString());
    j["driver_date"] = str(e.getDriverDate());
    j["device_description"] = str(e.getDeviceDescription());
    j["adapter_string"] = str(e.getAdapterString());
    j["bios_version"] = str(e.getBiosVersion());
    j["catalyst_version"] = str(e.getCatalystVersion());
    j["catalyst_release_version"] = str(e.getCatalystReleaseVersion());
    j["video_memory_mb"] = e.getVideoMemorySizeMB();
    j["shader_cores"] = e.getShaderCoreCount();
    j["vertex_shader_units"] = e.getVertexShaderUnitCount();
    j["pixel_shader_units"] = e.getPixelShaderUnitCount();
    j["texture_units"] = e.getTextureUnitCount();
    j["rops"] = e.getRopCount();
    j["tdp_watts"] = e.getTdpWatts();
    j["amd_simd_count"] = e.getAmdSimdCount();
    j["physical_gpus"] = e.getPhysicalGpuCount();
    j["logical_gpus"] = e.getLogicalGpuCount();
    j["texture_arrays_and_buffers"] = e.supportsTextureArraysAndBuffers();
    // the GPU database's facts beyond the classic ones
    j["db_source"] = dbSourceName(e.getPrimaryDbSource());
    j["architecture"] = str(e.getPrimaryGpuArchitecture());
    j["launch_year"] = e.getPrimaryGpuLaunchYear();
    j["db_memory_type"] = str(e.getPrimaryDbMemoryType());
    j["db_memory_bus_width"] = e.getPrimaryDbMemoryBusWidth();
    return j;
}

Json opengl(Pelicor& e) {
    Json j;
    j["context_ready"] = e.isGlContextReady();
    j["arb_context"] = e.isArbContextCreated();
    j["vendor"] = str(e.getGlVendor());
    j["renderer"] = str(e.getGlRenderer());
    j["version"] = str(e.getGlVersionString());
    j["glsl_version"] = str(e.getGlslVersionString());
    j["version_major"] = e.getGlVersionMajor();
    j["version_minor"] = e.getGlVersionMinor();
    Json limits;
    limits["max_texture_units"] = e.getMaxTextureUnits();
    limits["max_vertex_texture_image_units"] = e.getMaxVertexTextureImageUnits();
    limits["max_texture_image_units"] = e.getMaxTextureImageUnits();
    limits["max_geometry_texture_image_units"] = e.getMaxGeometryTextureImageUnits();
    limits["max_texture_size"] = e.getMaxTextureSize();
    limits["max_anisotropy"] = e.getMaxAnisotropy();
    limits["max_draw_buffers"] = e.getMaxDrawBuffers();
    limits["max_vertex_uniform_components"] = e.getMaxVertexUniformComponents();
    limits["max_fragment_uniform_components"] = e.getMaxFragmentUniformComponents();
    limits["max_geometry_uniform_components"] = e.getMaxGeometryUniformComponents();
    limits["max_varying_floats"] = e.getMaxVaryingFloats();
    limits["max_vertex_attribs"] = e.getMaxVertexAttribs();
    limits["max_point_size"] = e.getMaxPointSize();
    limits["max_lights"] = e.getMaxLights();
    limits["max_viewport_size"] = e.getMaxViewportSize();
    limits["max_array_texture_layers"] = e.getMaxArrayTextureLayers();
    limits["max_texture_buffer_size"] = e.getMaxTextureBufferSize();
    limits["max_vertex_bindable_uniforms"] = e.getMaxVertexBindableUniforms();
    limits["max_fragment_bindable_uniforms"] = e.getMaxFragmentBindableUniforms();
    limits["max_geometry_bindable_uniforms"] = e.getMaxGeometryBindableUniforms();
    limits["max_tess_control_texture_image_units"] = e.getMaxTessControlTextureImageUnits();
    limits["max_tess_evaluation_texture_image_units"] = e.getMaxTessEvaluationTextureImageUnits();
    limits["max_tess_gen_level"] = e.getMaxTessGenLevel();
    limits["max_tess_control_uniform_components"] = e.getMaxTessControlUniformComponents();
    limits["max_tess_evaluation_uniform_components"] = e.getMaxTessEvaluationUniformComponents();
    j["limits"] = limits;
    Json caps = Json::array();
    for (int i = 0; i < 48; ++i)
        if (e.hasCapability(i)) caps.push_back(i);
    j["capabilities"] = caps;
    Json msaa = Json::array();
    for (int i = 0; i < e.getMsaaModeCount(); ++i) msaa.push_back(e.getMsaaModeSamples(i));
    j["msaa_samples"] = msaa;
    j["max_msaa_samples"] = e.getMaxMsaaSamples();
    j["current_samples"] = e.getCurrentSamples();
    j["extension_count"] = e.getExtensionCount();
    j["gl_extension_count"] = e.getGlExtensionCount();
    j["wgl_extension_count"] = e.getWglExtensionCount();
    Json gl = Json::array(), wgl = Json::array();
    for (int i = 0; i < e.getExtensionCount(); ++i) {
        const char* name = e.getExtensionName(i);
        (i < e.getGlExtensionCount() ? gl : wgl).push_back(str(name));
    }
    j["gl_extensions"] = gl;
    j["wgl_extensions"] = wgl;
    j["nvx_gpu_memory_info"] = e.hasNvxGpuMemoryInfo();
    if (e.hasNvxGpuMemoryInfo()) {
        j["nvx_dedicated_kb"] = e.getNvxDedicatedVideoMemoryKB();
        j["nvx_total_available_kb"] = e.getNvxTotalAvailableMemoryKB();
        j["nvx_current_available_kb"] = e.getNvxCurrentAvailableMemoryKB();
        j["nvx_eviction_count"] = e.getNvxEvictionCount();
        j["nvx_evicted_kb"] = e.getNvxEvictedMemoryKB();
    }
    return j;
}

Json gpuRecord(Pelicor& e, int i) {
    Json j;
    static const char* const kBackends[] = {"none", "nvapi", "adl"};
    const int backend = e.getGpuBackend(i);
    j["backend"] = backend >= 0 && backend <= 2 ? kBackends[backend] : "?";
    j["bus_id"] = e.getGpuBusId(i);
    j["name"] = str(e.getGpuName(i));
    j["codename"] = str(e.getGpuCodename(i));
    int v = 0, d = 0, sv = 0, sd = 0;
    e.getGpuPciIds(i, &v, &d, &sv, &sd);
    j["vendor_id"] = hex4(v);
    j["device_id"] = hex4(d);
    j["sub_vendor_id"] = hex4(sv);
    j["sub_device_id"] = hex4(sd);
    j["memory_mb"] = e.getGpuMemorySizeMB(i);
    j["memory_type"] = str(e.getGpuMemoryTypeName(i));
    int width = 0;
    char location[32] = {};
    e.getGpuMemoryBus(i, &width, location);
    j["memory_bus_width"] = width;
    j["memory_location"] = location;
    j["bios"] = str(e.getGpuBiosString(i));
    j["driver"] = str(e.getGpuDriverString(i));
    j["driver_date"] = str(e.getGpuDriverDate(i));
    j["catalyst_version"] = str(e.getGpuCatalystVersion(i));
    j["catalyst_release_version"] = str(e.getGpuCatalystReleaseVersion(i));
    j["tdp_watts"] = e.getGpuTdpWatts(i);
    j["cores"] = e.getGpuCoreCount(i);
    j["vertex_shader_units"] = e.getGpuVertexShaderUnitCount(i);
    j["pixel_shader_units"] = e.getGpuPixelShaderUnitCount(i);
    j["tpc_count"] = e.getGpuTpcCount(i);
    j["tpc_mask"] = e.getGpuTpcMask(i);
    j["tpc_mask2"] = e.getGpuTpcMask2(i);
    j["sp_count"] = e.getGpuSpCount(i);
    j["architecture"] = str(e.getGpuArchitecture(i));
    j["launch_year"] = e.getGpuLaunchYear(i);

    Json live;
    float t[4] = {};
    if (e.getGpuTemperatures(i, &t[0], &t[1], &t[2], &t[3])) {
        live["temperature_gpu_c"] = t[0];
        live["temperature_board_c"] = t[1];
        live["temperature_memory_c"] = t[2];
        live["temperature_power_supply_c"] = t[3];
    } else {
        live["temperatures"] = "n.a.";
    }
    float pct = 0, rpm = 0;
    if (e.getFanSpeed(i, &pct, &rpm)) {
        live["fan_percent"] = pct;
        live["fan_rpm"] = rpm;
    } else {
        live["fan"] = "n.a.";
    }
    float load = 0, mcLoad = 0;
    if (e.getGpuLoad(i, &load, &mcLoad)) {
        live["gpu_load_percent"] = load;
        live["memory_controller_load_percent"] = mcLoad;
    }
    int dedicated = 0, available = 0;
    float used = 0;
    if (e.getMemoryUsage(i, &dedicated, &available, &used)) {
        live["dedicated_memory_kb"] = dedicated;
        live["available_memory_kb"] = available;
        live["memory_used_percent"] = used;
    }
    int level = 0;
    float g = 0, m = 0, s = 0, volt = 0;
    if (e.getGpuCurrentClocks(i, &level, &g, &m, &s, &volt)) {
        live["current_level"] = level;
        live["current_gpu_mhz"] = g;
        live["current_memory_mhz"] = m;
        live["current_shader_mhz"] = s;
        live["current_voltage"] = volt;
    }
    const int apps = e.getActive3dAppCount(i);
    if (backend == 1) {
        Json list = Json::array();
        for (int a = 0; a < apps && a < 128; ++a) {
            Json app;
            app["pid"] = e.getActive3dAppPid(i, a);
            app["name"] = str(e.getActive3dAppName(i, a));
            list.push_back(app);
        }
        live["active_3d_apps"] = list;
    }
    // The newer interfaces' pass after the classic reads above: every live
    // value with the interface it came from.
    e.readLiveSensors(i);
    if (const Pelicornm::LiveSensors* sensors = e.getLiveSensors(i)) {
        Json values = Json::object();
        int count = 0;
        const Pelicornm::LiveSensorField* fields = Pelicornm::liveSensorFields(&count);
        for (int f = 0; f < count; ++f) {
            const Pelicornm::SensorValue& sv = sensors->*fields[f].member;
            if (!sv.present()) continue;
            values[fields[f].key] = {{"value", sv.value}, {"source", Pelicornm::sensorSourceName(sv.source)}};
        }
        live["sensors"] = values;
    }
    j["live"] = live;

    Json states = Json::array();
    for (int p = 0; p < e.getPerfStateCount(i); ++p) {
        int id = 0;
        float gm = 0, mm = 0, sm = 0, vv = 0;
        if (!e.getPerfState(i, p, &id, &gm, &mm, &sm, &vv)) break;
        Json st;
        st["id"] = id;
        st["gpu_mhz"] = gm;
        st["memory_mhz"] = mm;
        st["shader_mhz"] = sm;
        st["voltage"] = vv;
        states.push_back(st);
    }
    j["perf_states"] = states;
    float mn[4] = {}, mx[4] = {};
    e.getGpuMinTemperatures(i, &mn[0], &mn[1], &mn[2], &mn[3]);
    e.getGpuMaxTemperatures(i, &mx[0], &mx[1], &mx[2], &mx[3]);
    j["temperature_gpu_min_max_c"] = Json::array({mn[0], mx[0]});
    return j;
}

Json nvidia(Pelicor& e) {
    Json j;
    j["driver_branch"] = str(e.getDriverBranch());
    j["driver_version_number"] = e.getDriverVersionNumber();
    j["cpl_core_temperature"] = e.getCplCoreTemperature();
    j["cpl_display_adapter"] = str(e.getCplDisplayAdapter());
    j["cpl_display_driver"] = str(e.getCplDisplayDriver());
    j["cpl_display_board"] = str(e.getCplDisplayBoard());
    j["cpl_bus_mode"] = str(e.getCplBusMode());
    j["cpl_bus_transfer_rate"] = e.getCplBusTransferRate();
    j["cpl_video_memory_mb"] = e.getCplVideoMemoryMB();
    j["cpl_gpu_count"] = e.getCplGpuCount();
    j["cpl_sli_gpu_count"] = e.getCplSliGpuCount();
    j["cpl_sli_mode"] = str(e.getCplSliMode());
    Json physical = Json::array();
    const int physicalCount = e.core() ? e.core()->nvapi.physicalGpuCount : 0;
    for (int i = 0; i < physicalCount; ++i) {
        const int levels = e.getNvPerfLevelCount(i);
        const int memType = e.getNvMemoryType(i);
        Json p;
        p["memory_type"] = memType;
        p["tpc_count"] = e.getNvTpcCount(i);
        p["sm_count"] = e.getNvSmCount(i);
        Json lv = Json::array();
        for (int l = 0; l < levels; ++l) {
            int g = 0, m = 0, s = 0;
            if (!e.getNvPerfLevelClocks(i, l, &g, &m, &s)) continue;
            lv.push_back(Json::array({g / 1000, m / 1000, s / 1000}));
        }
        p["level_clocks_mhz"] = lv;
        physical.push_back(p);
    }
    j["physical_gpus"] = physical;
    return j;
}

Json amd(Pelicor& e) {
    Json j;
    j["gpu_count"] = e.getAdlAdapterCount();
    Json adapters = Json::array();
    for (int i = 0;; ++i) {
        const Pelicornm::AdlAdapterRecord* a = e.getAdlAdapter(i);
        if (!a) break;
        e.readAdlPerfLevels(i);
        Json r;
        r["adapter_index"] = a->adapterIndex;
        r["name"] = a->name;
        r["memory_size"] = static_cast<unsigned>(a->memorySize);  // low 32 bits of the byte count
        r["memory_type"] = a->memoryType;
        r["memory_bandwidth"] = (static_cast<long long>(static_cast<unsigned>(a->memoryBandwidth[1])) << 32) |
                                static_cast<unsigned>(a->memoryBandwidth[0]);
        r["temperature_mc"] = a->temperature;
        r["fan_speed"] = a->fanSpeed;
        r["fan_info"] = Json::array({a->fanInfo[0], a->fanInfo[1], a->fanInfo[2], a->fanInfo[3]});
        Json levels = Json::array();
        for (const auto& l : a->levels) levels.push_back(Json::array({l.engineClock, l.memoryClock, l.vddc}));
        r["levels"] = levels;
        r["level_count"] = a->levelCount;
        r["engine_clock_range"] =
            Json::array({a->engineClockRange.min, a->engineClockRange.max, a->engineClockRange.step});
        r["memory_clock_range"] =
            Json::array({a->memoryClockRange.min, a->memoryClockRange.max, a->memoryClockRange.step});
        r["vddc_range"] = Json::array({a->vddcRange.min, a->vddcRange.max, a->vddcRange.step});
        adapters.push_back(r);
    }
    j["adapters"] = adapters;
    return j;
}

Json systemFacts(Pelicor& e, const Options& o) {
    Json j;
    j["cpu_name"] = str(e.getCpuName());
    if (o.measureCpuSpeed) j["cpu_speed_mhz"] = e.getCpuSpeedMHz();
    j["cpu_cores"] = e.getCpuCoreCount();
    j["cpu_family"] = e.getCpuFamily();
    j["cpu_model"] = e.getCpuModel();
    j["cpu_stepping"] = e.getCpuStepping();
    j["physical_memory_bytes"] = e.getPhysicalMemoryBytes();
    j["physical_memory_kb"] = e.getPhysicalMemoryKB();
    j["os"] = str(e.getOsDescription());
    j["vista"] = e.isVista();
    j["directx"] = str(e.getDirectXVersion());
    j["physx_version"] = e.getPhysxVersion();
    j["physx_on_gpu"] = e.isPhysxOnGpu();
    Json mode;
    mode["width"] = e.getDisplayWidth();
    mode["height"] = e.getDisplayHeight();
    mode["refresh_hz"] = e.getDisplayRefreshHz();
    mode["bits_per_pixel"] = e.getDisplayBitsPerPixel();
    j["display_mode"] = mode;
    return j;
}

Json openclFacts(Pelicor& e) {
    Json j;
    j["probed"] = e.probeOpenCl();
    j["has_device"] = e.hasOpenClDevice();
    Json platforms = Json::array();
    // The facade gives profile and version; names and devices come from the
    // inventory its probe took.
    for (int i = 0; i < e.getOpenClPlatformCount(); ++i) {
        const Pelicornm::ClPlatformInfo& pi = Pelicornm::clPlatforms()[i];
        Json p;
        p["profile"] = str(e.getOpenClPlatformProfile(i));
        p["version"] = str(e.getOpenClPlatformVersion(i));
        p["name"] = str(pi.name);
        p["vendor"] = str(pi.vendor);
        p["extensions"] = pi.extensions;
        Json devices = Json::array();
        for (const auto& d : pi.devices) {
            Json dj;
            dj["name"] = str(d.name);
            dj["type"] = d.type;
            dj["vendor"] = str(d.vendor);
            dj["version"] = str(d.version);
            dj["driver_version"] = str(d.driverVersion);
            dj["profile"] = str(d.profile);
            dj["compute_units"] = d.maxComputeUnits;
            dj["max_clock_mhz"] = d.maxClockMHz;
            dj["global_mem_mb"] = d.globalMemSize >> 20;
            dj["local_mem_kb"] = d.localMemSize >> 10;
            dj["local_mem_type"] = str(d.localMemTypeText);
            dj["max_work_group_size"] = d.maxWorkGroupSize;
            dj["max_work_item_sizes"] = {d.maxWorkItemSizes[0], d.maxWorkItemSizes[1], d.maxWorkItemSizes[2]};
            dj["image_support"] = d.imageSupport;
            dj["extensions"] = d.extensions;
            devices.push_back(dj);
        }
        p["devices"] = devices;
        platforms.push_back(p);
    }
    e.releaseOpenCl();
    j["platforms"] = platforms;
    return j;
}

Json vulkanExtensions(const std::vector<Pelicornm::VulkanExtension>& list) {
    Json out = Json::array();
    for (const auto& e : list) out.push_back({{"name", str(e.name)}, {"version", e.version}});
    return out;
}

Json vulkanLimits(const VkPhysicalDeviceLimits& limits) {
    Json j = Json::object();
    size_t count = 0;
    const Pelicornm::VulkanLimitRow* rows = Pelicornm::vulkanLimitRows(&count);
    for (size_t i = 0; i < count; ++i) {
        const Pelicornm::VulkanLimitRow& row = rows[i];
        if (row.kind == Pelicornm::VulkanLimitKind::SampleCounts) {
            // The counts themselves: [1, 4].
            Json counts = Json::array();
            const auto mask = static_cast<uint32_t>(Pelicornm::vulkanLimitNumber(limits, row, 0));
            for (uint32_t bit = 1; bit <= VK_SAMPLE_COUNT_64_BIT; bit <<= 1)
                if (mask & bit) counts.push_back(bit);
            j[row.name] = counts;
        } else if (row.kind == Pelicornm::VulkanLimitKind::Float) {
            j[row.name] = Pelicornm::vulkanLimitNumber(limits, row, 0);
        } else if (Pelicornm::vulkanLimitElements(row) == 1) {
            j[row.name] = static_cast<uint64_t>(Pelicornm::vulkanLimitNumber(limits, row, 0));
        } else {
            Json values = Json::array();
            for (int k = 0; k < Pelicornm::vulkanLimitElements(row); ++k)
                values.push_back(static_cast<uint64_t>(Pelicornm::vulkanLimitNumber(limits, row, k)));
            j[row.name] = values;
        }
    }
    return j;
}

Json vulkanDevice(const Pelicornm::VulkanDeviceInfo& d) {
    Json j;
    j["name"] = str(d.name);
    j["type"] = Pelicornm::vulkanDeviceTypeName(d.type);
    j["type_text"] = Pelicornm::vulkanDeviceTypeText(d.type);
    j["api_version"] = Pelicornm::formatVulkanApiVersion(d.apiVersion);
    j["driver_version"] = Pelicornm::vulkanDriverVersionText(d);
    j["driver_version_raw"] = d.driverVersion;
    j["vendor_id"] = Pelicornm::formatVulkanId(d.vendorId);
    j["vendor"] = str(Pelicornm::vulkanVendorName(d.vendorId));
    j["device_id"] = Pelicornm::formatVulkanId(d.deviceId);
    if (d.hasDriverProperties) {
        j["driver_id"] = d.driverId;
        j["driver_name"] = str(d.driverName);
        j["driver_info"] = str(d.driverInfo);
    }
    j["limits"] = vulkanLimits(d.limits);
    Json features = Json::object();
    size_t count = 0;
    const Pelicornm::VulkanFeatureRow* rows = Pelicornm::vulkanFeatureRows(&count);
    for (size_t i = 0; i < count; ++i) features[rows[i].name] = Pelicornm::vulkanFeature(d.features, rows[i]);
    j["features"] = features;
    Json heaps = Json::array();
    for (const auto& h : d.memoryHeaps)
        heaps.push_back({{"size", h.size},
                         {"device_local", (h.flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0},
                         {"flags", Pelicornm::formatVulkanHeapFlags(h.flags)}});
    j["memory_heaps"] = heaps;
    Json types = Json::array();
    for (const auto& t : d.memoryTypes)
        types.push_back({{"heap_index", t.heapIndex}, {"flags", Pelicornm::formatVulkanMemoryPropertyFlags(t.flags)}});
    j["memory_types"] = types;
    Json queues = Json::array();
    for (const auto& q : d.queueFamilies)
        queues.push_back({{"flags", Pelicornm::formatVulkanQueueFlags(q.flags)},
                          {"count", q.count},
                          {"timestamp_valid_bits", q.timestampValidBits}});
    j["queue_families"] = queues;
    j["extensions"] = vulkanExtensions(d.extensions);
    return j;
}

// A tier or flag as the runtime's number (flags as true/false), null when the
// runtime did not report it.
Json d3dFact(Pelicornm::D3dFactKind kind, int value) {
    if (value == Pelicornm::kD3dNotReported) return nullptr;
    if (kind == Pelicornm::D3dFactKind::Flag) return value != 0;
    return value;
}

template <typename Row, typename Facts>
Json d3dFacts(const Facts& facts, const Row* rows, size_t count) {
    Json j = Json::object();
    j["available"] = facts.available;
    for (size_t i = 0; facts.available && i < count; ++i)
        j[rows[i].key] = d3dFact(rows[i].kind, facts.*rows[i].field);
    return j;
}

Json d3dAdapter(const Pelicornm::D3dAdapterInfo& a) {
    const Pelicornm::D3dAdapterDesc& d = a.desc;
    Json j;
    j["description"] = d.description;
    j["vendor_id"] = Pelicornm::formatD3dId(d.vendorId);
    j["device_id"] = Pelicornm::formatD3dId(d.deviceId);
    j["subsys_id"] = Pelicornm::formatString("0x%08X", d.subSysId);
    j["revision"] = d.revision;
    j["luid"] = Pelicornm::formatD3dLuid(d);
    j["dedicated_video_memory"] = d.dedicatedVideoMemory;
    j["dedicated_system_memory"] = d.dedicatedSystemMemory;
    j["shared_system_memory"] = d.sharedSystemMemory;
    j["software"] = d.software;
    size_t count = 0;
    const Pelicornm::D3d11FactRow* rows11 = Pelicornm::d3d11FactRows(&count);
    Json d3d11 = d3dFacts(a.d3d11, rows11, count);
    if (a.d3d11.available) d3d11["feature_level"] = Pelicornm::formatD3dFeatureLevel(a.d3d11.featureLevel);
    j["d3d11"] = d3d11;
    const Pelicornm::D3d12FactRow* rows12 = Pelicornm::d3d12FactRows(&count);
    Json d3d12 = d3dFacts(a.d3d12, rows12, count);
    if (a.d3d12.available) {
        d3d12["feature_level"] =
            a.d3d12.featureLevel ? Json(Pelicornm::formatD3dFeatureLevel(a.d3d12.featureLevel)) : Json(nullptr);
        d3d12["shader_model"] =
            a.d3d12.shaderModel ? Json(Pelicornm::formatD3dShaderModel(a.d3d12.shaderModel)) : Json(nullptr);
    }
    j["d3d12"] = d3d12;
    return j;
}

Json d3dFacts() {
    Pelicornm::D3dInventory inv;
    Pelicornm::probeD3dInventory(inv);
    Json j;
    j["available"] = inv.dxgi;
    j["d3d11_runtime"] = inv.d3d11Runtime;
    j["d3d12_runtime"] = inv.d3d12Runtime;
    j["summary"] = Pelicornm::d3dInventorySummary(inv);
    Json adapters = Json::array();
    for (const auto& a : inv.adapters) adapters.push_back(d3dAdapter(a));
    j["adapters"] = adapters;
    return j;
}

// Floats read from single-precision fields print as 1.0499999523...; three
// decimals say what the driver said.
void roundFloats(Json& v) {
    if (v.is_structured()) {
        for (auto& x : v) roundFloats(x);
    } else if (v.is_number_float()) {
        v = std::round(v.get<double>() * 1000.0) / 1000.0;
    }
}

void flatten(const Json& v, const std::string& key, std::string& out) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            flatten(it.value(), key.empty() ? it.key() : key + "." + it.key(), out);
    } else if (v.is_array()) {
        bool scalars = true;
        for (const auto& x : v)
            if (x.is_structured()) scalars = false;
        if (scalars && v.size() <= 8) {
            std::string line;
            for (const auto& x : v) {
                if (!line.empty()) line += ", ";
                line += x.is_string() ? x.get<std::string>() : x.dump();
            }
            out += key + ": " + line + "\n";
        } else {
            out += key + ".count: " + std::to_string(v.size()) + "\n";
            for (size_t i = 0; i < v.size(); ++i) flatten(v[i], key + "[" + std::to_string(i) + "]", out);
        }
    } else if (v.is_string()) {
        out += key + ": " + v.get<std::string>() + "\n";
    } else {
        out += key + ": " + v.dump() + "\n";
    }
}

}  // namespace

Json vulkanJson(const Pelicornm::VulkanInventory& inv) {
    Json j;
    j["available"] = inv.available;
    j["instance_version"] = inv.available ? Pelicornm::formatVulkanApiVersion(inv.instanceVersion) : std::string();
    j["instance_extensions"] = vulkanExtensions(inv.instanceExtensions);
    Json layers = Json::array();
    for (const auto& l : inv.layers)
        layers.push_back({{"name", str(l.name)},
                          {"api_version", Pelicornm::formatVulkanApiVersion(l.apiVersion)},
                          {"implementation_version", l.implementationVersion},
                          {"description", str(l.description)}});
    j["layers"] = layers;
    Json devices = Json::array();
    for (const auto& d : inv.devices) devices.push_back(vulkanDevice(d));
    j["devices"] = devices;
    return j;
}

Json buildEngineReport(Pelicor& e, const Options& options) {
    Json doc;
    doc["engine"] = {{"initialised", e.isInitialised()}};
    doc["primary_adapter"] = primaryAdapter(e);
    doc["system"] = systemFacts(e, options);
    doc["opengl"] = opengl(e);
    Json gpus = Json::array();
    for (int i = 0; i < e.getGpuCount(); ++i) gpus.push_back(gpuRecord(e, i));
    doc["gpu_count"] = e.getGpuCount();
    doc["gpus"] = gpus;
    doc["title_temperature_c"] = e.getGpuTemperatureForTitle(0);
    doc["nvidia"] = nvidia(e);
    doc["amd"] = amd(e);
    doc["opencl"] = openclFacts(e);
    Pelicornm::VulkanInventory vulkan;
    Pelicornm::probeVulkanInventory(vulkan);
    doc["vulkan"] = vulkanJson(vulkan);
    doc["direct3d"] = d3dFacts();
    roundFloats(doc);
    return doc;
}

std::string formatJson(const Json& doc) {
    // Runtime texts are UTF-8 by their APIs' word, but a driver may give
    // any bytes: what is not UTF-8 becomes U+FFFD instead of an exception.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string formatKeyValue(const Json& doc) {
    std::string out;
    flatten(doc, std::string(), out);
    return out;
}

}  // namespace report
