// output_png.cpp - a folder of PNG frames, frame_NNNNNN.png, numbered by the intro's
// own frame number. Each file is written under a temporary name and renamed into
// place; a capture that fails removes the frames it wrote (and the folder, if it
// made it), so the folder holds a whole capture or none of it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <stb_image_write.h>

#include "output_file.h"
#include "outputs.h"

namespace capture {
namespace {

constexpr int kCompressionLevel = 5;

void WriteToFile(void *context, void *data, int size)
{
    static_cast<AtomicFile *>(context)->Write(data, size_t(size));
}

class PngFolderOutput : public Output {
  public:
    PngFolderOutput(const std::string &path, const std::string &shown, const Options &options)
        : folder(path), shownFolder(shown), first(options.first), count(options.frames),
          force(options.force)
    {
    }
    ~PngFolderOutput() override { Abort(); }

    bool Open(std::string *error) override
    {
        // Level 5, the lowest stb honours: about 1% larger files than its default
        // of 8 for a third less encoding time.
        stbi_write_png_compression_level = kCompressionLevel;
        struct stat info;
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                *error = "'" + shownFolder + "' exists and is not a folder";
                return false;
            }
            if (access(folder.c_str(), W_OK | X_OK) != 0) {
                *error = CannotWrite(shownFolder, errno);
                return false;
            }
            if (!force && !CheckNoFramesThere(error)) return false;
        } else if (errno != ENOENT || mkdir(folder.c_str(), 0777) != 0) {
            *error = CannotWrite(shownFolder, errno);
            return false;
        } else {
            madeFolder = true;
        }
        written.reserve(size_t(count));
        return true;
    }

    bool PutFrame(int frame, const unsigned char *rgba, int width, int height,
                  std::string *error) override
    {
        const std::string path = FramePath(frame);
        const std::string shown = shownFolder + path.substr(folder.size());
        AtomicFile file;
        if (!OpenOutputFile(file, path, shown, error)) return false;
        if (!stbi_write_png_to_func(WriteToFile, &file, width, height, 4, rgba, width * 4)) {
            *error = "PNG encoding of frame " + std::to_string(frame) + " failed";
            return false;
        }
        if (file.Failed()) {
            *error = CannotWrite(shown, file.ErrorNumber());
            return false;
        }
        if (!PublishOutputFile(file, path, force, false, error)) return false;
        written.push_back(frame);
        return true;
    }

    bool Finish(std::string *error) override
    {
        (void)error;
        written.clear();
        madeFolder = false;
        return true;
    }

    void Abort() override
    {
        for (int frame : written) unlink(FramePath(frame).c_str());
        written.clear();
        if (madeFolder) rmdir(folder.c_str());
        madeFolder = false;
    }

  private:
    std::string FramePath(int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
        return folder + name;
    }

    bool CheckNoFramesThere(std::string *error) const
    {
        int found = 0;
        int firstFound = -1;
        for (int frame = first; frame < first + count; frame++) {
            struct stat info;
            if (lstat(FramePath(frame).c_str(), &info) == 0) {
                if (found++ == 0) firstFound = frame;
            }
        }
        if (found == 0) return true;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", firstFound);
        *error = "'" + shownFolder + "' already holds " + name;
        if (found > 1) *error += " and " + std::to_string(found - 1) + " more of these frames";
        *error += "; use --force to replace them";
        return false;
    }

    std::string folder;
    std::string shownFolder;
    int first;
    int count;
    bool force;
    bool madeFolder = false;
    std::vector<int> written;
};

} // namespace

std::unique_ptr<Output> MakePngFolderOutput(const std::string &path, const std::string &shown,
                                            const Options &options)
{
    return std::make_unique<PngFolderOutput>(path, shown, options);
}

} // namespace capture
