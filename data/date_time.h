#pragma once

// Reading ISO 8601 date-times, as data loggers write them in tables, to
// seconds since 1970-01-01 00:00:00 UTC.

// A date-time read: `seconds` is the correctly rounded double of the exact
// time the digits spell. Without a zone the time is taken as written, as if
// it were UTC; with one ("Z", "+01:00") it is converted to UTC, and `zoned`
// says so.
struct DateTimeRead {
    bool ok = false; // the text is one date-time
    double seconds = 0.0;
    bool zoned = false;
};

// Reads [first, last), all of it, as one date-time in the extended format:
//   YYYY-MM-DD                       a day, at 00:00
//   YYYY-MM-DDThh:mm[:ss[.f...]]     'T' or one space between date and time
// followed by an optional zone: Z, ±hh:mm, ±hhmm or ±hh. Years 0000 to 9999
// (proleptic Gregorian), months 01 to 12, days as the month and leap year
// have them, hours 00 to 23, minutes and seconds 00 to 59 (no leap second),
// zone offsets up to 23:59; any number of fraction digits. Anything else is
// refused (ok false).
[[nodiscard]] DateTimeRead read_date_time(const char* first, const char* last);

// Whether [first, last) is a day, YYYY-MM-DD, in form (its numbers are not
// checked): in a table of fields apart by white space, it joins the time of
// day that follows it into one date-time.
[[nodiscard]] bool is_date_form(const char* first, const char* last);

// Whether [first, last) starts like a time of day: two digits and a colon.
[[nodiscard]] bool starts_time_of_day(const char* first, const char* last);
