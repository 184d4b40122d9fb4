// The GPX figures: writes a large generated GPX, and parses one with nothing but expat and
// std::from_chars, the floor the batch command's GPX reading is held against.
//
//   ridgel_gpx_bench generate FILE FIXES   write FIXES track points, 1 Hz, into FILE
//   ridgel_gpx_bench floor FILE            parse FILE, print the number of complete points
#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t START = 1378281909; // 2013/09/04 08:05:09 UTC

// Converts seconds since 1970 to a UTC text by counting days from a year zero that starts in
// March, so each leap day falls at the end of its year, and by splitting those days into 400-year
// eras of 146097 days. Traced for time 0: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10,
// which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
std::string isoTime(std::uint32_t time)
{
    const std::int64_t z = time / 86400 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    // The remainder is the second within the day; the hour, minute and second all come from it.
    const int s = static_cast<int>(time % 86400);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, s / 3600,
        s / 60 % 60, s % 60);
    return buffer;
}

int generate(const char* path, long fixes)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"ridgel bench\" "
               "xmlns=\"urn:example:gpx:1.1\">\n <trk>\n  <name>generated</name>\n  <trkseg>\n",
        out);
    // A walk with the decimals real loggers write: seven for the position, one for the height.
    double latitude = 35.3606422;
    double longitude = 138.7274;
    for (long i = 0; i < fixes; ++i) {
        // The constant 0.00001 degree per fix adds to the oscillation, so the track keeps drifting
        // north as well as weaving.
        latitude += 0.0000437 * std::sin(static_cast<double>(i) / 911.0) + 0.00001;
        longitude += 0.0000521 * std::cos(static_cast<double>(i) / 577.0);
        const double altitude = 400.0 + 260.0 * std::sin(static_cast<double>(i) / 5000.0);
        std::fprintf(out,
            "   <trkpt lat=\"%.7f\" lon=\"%.7f\">\n    <ele>%.1f</ele>\n    <time>%s</time>\n   </trkpt>\n",
            latitude, longitude, altitude, isoTime(START + static_cast<std::uint32_t>(i)).c_str());
    }
    std::fputs("  </trkseg>\n </trk>\n</gpx>\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}

// The least a GPX reader must do: every trkpt's lat and lon, its ele and time texts, each
// number through from_chars, the time's fields as integers.
struct Floor {
    int field = 0; // 1 ele, 2 time
    bool inPoint = false;
    std::string text;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    long long time = 0;
    long long points = 0;
    double checksum = 0;
};

double number(const char* text)
{
    double value = 0;
    // When from_chars cannot parse the text, it leaves value untouched, so a bad number reads as
    // 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

void onStart(void* data, const char* name, const char** attributes)
{
    auto* f = static_cast<Floor*>(data);
    if (std::strcmp(name, "trkpt") == 0) {
        f->inPoint = true;
        // Expat passes the attributes as name and value pairs, and a null pointer ends the list.
        for (const char** a = attributes; *a; a += 2) {
            if (std::strcmp(a[0], "lat") == 0)
                f->latitude = number(a[1]);
            else if (std::strcmp(a[0], "lon") == 0)
                f->longitude = number(a[1]);
        }
    } else if (f->inPoint) {
        // Only the ele and time children of a trkpt collect text. Any other child sets field to 0,
        // so its text is dropped.
        f->field = std::strcmp(name, "ele") == 0 ? 1 : std::strcmp(name, "time") == 0 ? 2 : 0;
        // Character data can arrive in several pieces, split across buffer boundaries, so the text
        // is cleared at the start and then appended to.
        f->text.clear();
    }
}

void onEnd(void* data, const char* name)
{
    auto* f = static_cast<Floor*>(data);
    if (f->field == 1) {
        std::from_chars(f->text.data(), f->text.data() + f->text.size(), f->altitude);
    } else if (f->field == 2 && f->text.size() >= 19) {
        int parts[6] = {};
        const std::size_t at[6] = { 0, 5, 8, 11, 14, 17 };
        const std::size_t width[6] = { 4, 2, 2, 2, 2, 2 };
        for (int i = 0; i < 6; ++i)
            std::from_chars(f->text.data() + at[i], f->text.data() + at[i] + width[i], parts[i]);
        // The value is seconds counted from day zero of the month. For 2013-09-04T08:05:09 it is
        // ((4*24+8)*60+5)*60+9 = 374709.
        f->time = ((parts[2] * 24LL + parts[3]) * 60 + parts[4]) * 60 + parts[5];
    } else if (std::strcmp(name, "trkpt") == 0) {
        f->inPoint = false;
        ++f->points;
        // The checksum gives each parsed value a use in the printed result.
        f->checksum += static_cast<float>(f->latitude) + static_cast<float>(f->longitude)
            + static_cast<float>(f->altitude) + static_cast<double>(f->time);
    }
    // Resetting here stops any text after a child's end from being added to that child's value.
    f->field = 0;
}

void onText(void* data, const char* text, int length)
{
    auto* f = static_cast<Floor*>(data);
    if (f->field != 0)
        f->text.append(text, static_cast<std::size_t>(length));
}

int floor(const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return 1;
    Floor f;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &f);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        // After end of file, got is 0 and isFinal is true, so expat checks that the document is
        // complete. A read error also returns 0 and ends the input the same way.
        if (XML_Parse(parser, buffer.data(), static_cast<int>(got), got == 0) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(in);
    // The count is printed even after a parse error. It then holds only the points whose trkpt
    // closed before the error.
    std::printf("%lld points (checksum %.3f)\n", f.points, f.checksum);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
        return generate(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "floor") == 0)
        return floor(argv[2]);
    // Exit code 2 marks a usage error, while 1 marks a failed file or parse.
    std::fprintf(stderr, "usage: ridgel_gpx_bench generate FILE FIXES | floor FILE\n");
    return 2;
}
