// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/ZipArchive.h"

#include <zip.h>

#include "support/Paths.h"

namespace {

Failure ZipFailure(const std::string& ZipPath, const std::string& Reason) {
  return {ZipPath + ": " + Reason, "Error"};
}

}  // namespace

Outcome WriteZip(const std::string& ZipPath, const std::string& Folder, const std::string& Top,
                 const std::vector<std::string>& Names) {
  // Said here: libzip refuses it only with "Operation not supported".
  if (IsPipeOrDevice(ZipPath))
    return ZipFailure(ZipPath, "It is not a file but a pipe, a device or a socket");
  int Code = 0;
  zip_t* Archive = zip_open(ZipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
  if (!Archive) {
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    const std::string Reason = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return ZipFailure(ZipPath, Reason);
  }
  for (const std::string& Name : Names) {
    const std::string Path = Folder + "/" + Name;
    zip_source_t* Source = zip_source_file(Archive, Path.c_str(), 0, -1);
    if (!Source || zip_file_add(Archive, (Top + "/" + Name).c_str(), Source, ZIP_FL_ENC_UTF_8) < 0) {
      if (Source) zip_source_free(Source);
      const std::string Reason = Name + ": " + zip_strerror(Archive);
      zip_discard(Archive);
      return ZipFailure(ZipPath, Reason);
    }
  }
  // The files are read here, when the archive is written.
  if (zip_close(Archive) < 0) {
    const std::string Reason = zip_strerror(Archive);
    zip_discard(Archive);
    return ZipFailure(ZipPath, Reason);
  }
  return std::nullopt;
}
