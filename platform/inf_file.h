#pragma once
// The printer-class INF file, read as the printer installation reads it: which driver a model
// names and which files make it up, and where each file comes from.
//
// Scope (what this reader understands):
//   [Version]            Signature "$Windows NT$" or "$Chicago$" and Class "Printer" (required).
//   [Manufacturer]       entries "maker" = models section [, decoration ...]; the models are read
//                        from "<section>.NTamd64" when that exists (the machine runs x64
//                        drivers), else from "<section>".
//   models section       entries "model name" = install section [, hardware id ...].
//   install section      CopyFiles (sections of file names, or "@file"), DriverFile, DataFile,
//                        ConfigFile, HelpFile, LanguageMonitor ("name,file"), DefaultDataType.
//   [SourceDisksNames]   disk id = description, tag, unused, path (the path below the INF's
//                        folder); "[SourceDisksNames.amd64]" first when it exists.
//   [SourceDisksFiles]   file = disk id [, subfolder]; "[SourceDisksFiles.amd64]" first.
//   [Strings]            %key% in every value is replaced by the key's value ("%%" is "%").
// Include and Needs (the system's own INF files, which this machine has not) are ignored, as are
// every other directive and section.
//
// Every file name must be a bare name and every source path relative and without "..": the INF
// comes from outside and must not name files anywhere else (such an INF is refused).

#include "platform/types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct PlvInfDriver
{
    std::u16string model;
    std::u16string driverFile;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;                    // may be empty
    std::vector<std::u16string> dependentFiles; // every copied file but the four above, in order
    std::u16string monitorName;                 // may be empty
    std::u16string defaultDataType;             // may be empty
    // The relative source path (below the INF's folder, "\"-separated, may be empty) of every
    // file above, in the order: driver, data, configuration, help (when given), dependent ones.
    std::vector<std::u16string> sourceFolders;
};

// Reads the driver of `model` (compared without regard to case) from the INF's bytes. On
// failure, nothing and *error: ERROR_INVALID_DATA for an INF that is not a printer INF or is
// malformed (a missing install section or driver, data or configuration file, an unsafe name or
// path), ERROR_UNKNOWN_PRINTER_DRIVER when no maker lists the model.
std::optional<PlvInfDriver> PlvReadInfDriver(std::span<const BYTE> inf, std::u16string_view model, DWORD* error);

// What a device INF of any class offers, as the device installation reads it: its class from
// [Version] (Class and ClassGUID, both required) and every model of every maker with the
// hardware ids it serves (the models section decorated ".NTamd64" when that exists, as above).
struct PlvInfModel
{
    std::u16string manufacturer;
    std::u16string description;          // the model's name, which is the driver's description
    std::u16string installSection;
    std::vector<std::u16string> hardwareIds; // the first is the model's hardware id, then compatible ids
};
struct PlvInfDevices
{
    std::u16string className;
    GUID classGuid{};
    std::u16string provider; // may be empty
    std::vector<PlvInfModel> models;
};

// Reads the class and models of an INF; on failure nothing and *error ERROR_INVALID_DATA (no
// signature, no class, a ClassGUID that is not one). Models without a hardware id are left out.
std::optional<PlvInfDevices> PlvReadInfDevices(std::span<const BYTE> inf, DWORD* error);

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces required, either case).
bool PlvParseGuid(std::u16string_view text, GUID* guid);

