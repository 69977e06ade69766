/*
 * Holds the constant data that says, for a statistics command, which arguments it takes, which
 * results it reports, which handler runs it and what it is called. Row arrays for arguments and
 * for results are gathered into one table, where an entry's position is the command's number. All
 * of it is constexpr and joined by pointers, so the table is ready before start-up code runs and
 * stays unchanged. Entries carry the array lengths as plain numbers, so an array and its entry
 * must be edited together. PrgStatCommandTable is the one way in from outside, since the rest has
 * internal linkage.
 */
#include "program/prg_stat_table.h"

#include "program/prg_commands.h"

namespace {

// A row is labelled by a number or, when that is 0, by literal text; exactly one of the two is
// set. The fourth value sorts the arguments: 0 rows belong to both input forms, 1 rows to list
// data and 2 rows to summary values. Counting from 0, a call on lists uses rows 0 to 4, and a call
// on summary values uses rows 0, 1, 2, 5 and 6.
constexpr StatArgDescriptor kOneSampleZTestIn[] = {
    {1887, nullptr, 6, 0, 1924},
    {0, "\xED\x72" "\xEC\xF0", 2, 0, 1919},
    {0, "\xED\x78", 2, 0, 1946},
    {593, nullptr, 3, 1, 1894},
    {2076, nullptr, 4, 1, 1905},
    {0, "\xEE\x0C", 2, 2, 2209},
    {0, "n", 5, 2, 1939},
};
// The first row shares its last value, 1924, with the first argument row, which tells that the
// test's condition is reported again. The s row is marked 1 because the summary form takes sigma,
// mean and n but no sample deviation, so only list data can yield one. The third value has
// separate meanings for arguments and results: 5 stands on n among arguments, but on Contrib among
// results.
constexpr StatArgDescriptor kOneSampleZTestOut[] = {
    {0, "\xED\x72", 2, 0, 1924},
    {0, "z", 1, 0, 2014},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0C", 1, 0, 2209},
    {0, "s" "\xED\xE6", 1, 1, 1941},
    {0, "n", 1, 0, 1939},
};
// The argument order is not the record's order. The lists come here as a pair followed by both
// frequencies, while PrgTwoSampleZTestRecord alternates list1, freq1, list2, freq2. The summary
// rows finish sample 1 before sample 2, while the record groups both means and then both n.
// Copying arguments straight down the record would therefore mix up the samples.
constexpr StatArgDescriptor kTwoSampleZTestIn[] = {
    {1889, nullptr, 6, 0, 1926},
    {0, "\xED\x78" "\xEC\xF1", 2, 0, 1929},
    {0, "\xED\x78" "\xEC\xF2", 2, 0, 1930},
    {2070, nullptr, 3, 1, 1910},
    {2071, nullptr, 3, 1, 1911},
    {2072, nullptr, 4, 1, 1906},
    {2073, nullptr, 4, 1, 1907},
    {0, "\xEE\x0C" "\xEC\xF1", 2, 2, 1916},
    {0, "n" "\xEC\xF1", 5, 2, 1943},
    {0, "\xEE\x0C" "\xEC\xF2", 2, 2, 1917},
    {0, "n" "\xEC\xF2", 5, 2, 1944},
};
// Results are grouped by quantity, with sample 1 before sample 2, unlike the summary arguments.
// The first row has 3 as its third value where the one-sample tests have 2; the other two-sample
// tests do the same.
constexpr StatArgDescriptor kTwoSampleZTestOut[] = {
    {0, "\xED\x72" "\xEC\xF1", 3, 0, 1926},
    {0, "z", 1, 0, 2014},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0C" "\xEC\xF1", 1, 0, 1916},
    {0, "\xEE\x0C" "\xEC\xF2", 1, 0, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF1", 1, 1, 1949},
    {0, "s" "\xED\xE6" "\xEC\xF2", 1, 1, 1952},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
// A proportion test has a single input form, so its rows are all marked 0, including n, which the
// sample tests mark 2.
constexpr StatArgDescriptor kOnePropZTestIn[] = {
    {1935, nullptr, 6, 0, 1937},
    {0, "p" "\xEC\xF0", 2, 0, 1902},
    {0, "x", 5, 0, 1942},
    {0, "n", 5, 0, 1939},
};
constexpr StatArgDescriptor kOnePropZTestOut[] = {
    {1935, nullptr, 2, 0, 1937},
    {0, "z", 1, 0, 2014},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0E", 1, 0, 2050},
    {0, "n", 1, 0, 1939},
};
// Arguments run x1, n1, x2, n2, but PrgTwoPropZTestRecord holds x1, x2, n1, n2, so the second and
// third numbers change places on the way into the record.
constexpr StatArgDescriptor kTwoPropZTestIn[] = {
    {1922, nullptr, 6, 0, 1938},
    {0, "x" "\xEC\xF1", 2, 0, 1896},
    {0, "n" "\xEC\xF1", 5, 0, 1943},
    {0, "x" "\xEC\xF2", 2, 0, 1897},
    {0, "n" "\xEC\xF2", 5, 0, 1944},
};
// Three estimates are reported, one for each sample and then the combined one, matching pHat1,
// pHat2 and pHat in the record.
constexpr StatArgDescriptor kTwoPropZTestOut[] = {
    {0, "p" "\xEC\xF1", 3, 0, 1938},
    {0, "z", 1, 0, 2014},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0E" "\xEC\xF1", 1, 0, 2017},
    {0, "\xEE\x0E" "\xEC\xF2", 1, 0, 2018},
    {0, "\xEE\x0E", 1, 0, 2050},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
// Unlike the z test there is no row for a known sigma; the sample deviation is a summary argument
// instead, which makes three rows marked 2 against two marked 1.
constexpr StatArgDescriptor kOneSampleTTestIn[] = {
    {1887, nullptr, 6, 0, 1925},
    {0, "\xED\x72" "\xEC\xF0", 2, 0, 1919},
    {593, nullptr, 3, 1, 1894},
    {2076, nullptr, 4, 1, 1905},
    {0, "\xEE\x0C", 2, 2, 2209},
    {0, "s" "\xED\xE6", 2, 2, 1941},
    {0, "n", 5, 2, 1939},
};
// The s row is marked 0 here, not 1 as in the z test, because a t test has a sample deviation in
// both forms: computed from the list or given by the caller.
constexpr StatArgDescriptor kOneSampleTTestOut[] = {
    {0, "\xED\x72", 2, 0, 1925},
    {0, "t", 1, 0, 2019},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0C", 1, 0, 2209},
    {0, "s" "\xED\xE6", 1, 0, 1941},
    {0, "n", 1, 0, 1939},
};
// The pooling switch comes last and is marked 0, so its position depends on the input form. With
// lists it is the sixth argument, after the condition and four list rows; with summary values it
// is the eighth, after the condition and six numbers.
constexpr StatArgDescriptor kTwoSampleTTestIn[] = {
    {1889, nullptr, 6, 0, 1936},
    {2070, nullptr, 3, 1, 1910},
    {2071, nullptr, 3, 1, 1911},
    {2072, nullptr, 4, 1, 1906},
    {2073, nullptr, 4, 1, 1907},
    {0, "\xEE\x0C" "\xEC\xF1", 2, 2, 1916},
    {0, "s" "\xED\xE6" "\xEC\xF1", 2, 2, 1949},
    {0, "n" "\xEC\xF1", 5, 2, 1943},
    {0, "\xEE\x0C" "\xEC\xF2", 2, 2, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF2", 2, 2, 1952},
    {0, "n" "\xEC\xF2", 5, 2, 1944},
    {1923, nullptr, 7, 0, 1921},
};
// The sp row is marked 3 because a pooled deviation has a meaning only when pooling was asked for;
// the other rows apply to both settings.
constexpr StatArgDescriptor kTwoSampleTTestOut[] = {
    {0, "\xED\x72" "\xEC\xF1", 3, 0, 1936},
    {0, "t", 1, 0, 2019},
    {0, "prob", 1, 0, 2015},
    {0, "df", 1, 0, 2210},
    {0, "\xEE\x0C" "\xEC\xF1", 1, 0, 1916},
    {0, "\xEE\x0C" "\xEC\xF2", 1, 0, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF1", 1, 0, 1949},
    {0, "s" "\xED\xE6" "\xEC\xF2", 1, 0, 1952},
    {0, "sp", 1, 3, 2020},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
// This test works on list data only, so the list rows are marked 0 here although the same kind of
// row is marked 1 in the sample tests. The order x, y, frequency is also the record's order.
constexpr StatArgDescriptor kLinRegTTestIn[] = {
    {1888, nullptr, 6, 0, 1954},
    {2074, nullptr, 3, 0, 1956},
    {2075, nullptr, 3, 0, 1957},
    {2076, nullptr, 4, 0, 1905},
};
// The first two rows both report the condition, hence the shared last value 1954. The second label
// has two %s places, so it is a pattern to be filled twice and not a finished text. Labels are cut
// into adjacent literals because a C++ hex escape swallows all hex digits that follow it; a letter
// such as b placed directly after an escape would become part of it.
constexpr StatArgDescriptor kLinRegTTestOut[] = {
    {0, "\xED\x5B" "=a+b" "\xEE\x92" "x", 6, 0, 1954},
    {0, "\xED\x68" "%s0 & " "\xED\x77" "%s0", 4, 0, 1954},
    {0, "t", 1, 0, 2019},
    {0, "prob", 1, 0, 2015},
    {0, "df", 1, 0, 2210},
    {0, "a", 1, 0, 2021},
    {0, "b", 1, 0, 2022},
    {0, "se", 1, 0, 2023},
    {0, "r", 1, 0, 2024},
    {0, "r" "\xED\xF2", 1, 0, 2025},
    {0, "SEb", 1, 0, 2026},
};
constexpr StatArgDescriptor kChiTestIn[] = {
    {2081, nullptr, 2, 0, 1918},
};
// The last two rows have 5 in both the third and fourth values, since they stand for whole tables
// of observed and expected counts and not for a number in PrgChiTestRecord, which ends with
// chi-square, prob and df.
constexpr StatArgDescriptor kChiTestOut[] = {
    {0, "\xED\x7C" "\xED\xF2", 1, 0, 2027},
    {0, "prob", 1, 0, 2015},
    {0, "df", 1, 0, 2210},
    {2068, nullptr, 5, 5, 2028},
    {2069, nullptr, 5, 5, 2029},
};
// The summary form needs just s and n for each sample, because the statistic compares variances.
// The order is again by sample, s1, n1, s2, n2, while the record holds sx1, sx2, n1, n2.
constexpr StatArgDescriptor kTwoSampleFTestIn[] = {
    {1890, nullptr, 6, 0, 1931},
    {2070, nullptr, 3, 1, 1910},
    {2071, nullptr, 3, 1, 1911},
    {2072, nullptr, 4, 1, 1906},
    {2073, nullptr, 4, 1, 1907},
    {0, "s" "\xED\xE6" "\xEC\xF1", 2, 2, 1949},
    {0, "n" "\xEC\xF1", 5, 2, 1943},
    {0, "s" "\xED\xE6" "\xEC\xF2", 2, 2, 1952},
    {0, "n" "\xEC\xF2", 5, 2, 1944},
};
// Here the two mean rows are marked 1 and the deviations 0, the reverse of the z test: deviations
// are known in both forms, but means can come only from list data.
constexpr StatArgDescriptor kTwoSampleFTestOut[] = {
    {0, "\xED\x78" "\xEC\xF1", 3, 0, 1931},
    {1070, nullptr, 1, 0, 2016},
    {0, "prob", 1, 0, 2015},
    {0, "\xEE\x0C" "\xEC\xF1", 1, 1, 1916},
    {0, "\xEE\x0C" "\xEC\xF2", 1, 1, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF1", 1, 0, 1949},
    {0, "s" "\xED\xE6" "\xEC\xF2", 1, 0, 1952},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
// Six equal rows, one for each argument position. As neither label nor last value tells them
// apart, a reader has to go by position.
constexpr StatArgDescriptor kOneWayANOVAIn[] = {
    {593, nullptr, 8, 0, 1912},
    {593, nullptr, 8, 0, 1912},
    {593, nullptr, 8, 0, 1912},
    {593, nullptr, 8, 0, 1912},
    {593, nullptr, 8, 0, 1912},
    {593, nullptr, 8, 0, 1912},
};
// The last values are a selection from the two-way table: 2030 and 2033 for df, for instance,
// leave out 2031 and 2032, which belong to B and AB. A change to the shared numbers must therefore
// be made in both tables.
constexpr StatArgDescriptor kOneWayANOVAOut[] = {
    {0, "A df", 1, 0, 2030},
    {0, "Errdf", 1, 0, 2033},
    {0, "A SS", 1, 0, 2034},
    {0, "ErrSS", 1, 0, 2037},
    {0, "A MS", 1, 0, 2038},
    {0, "ErrMS", 1, 0, 2041},
    {0, "A F", 1, 0, 2042},
    {0, "A p", 1, 0, 2045},
};
constexpr StatArgDescriptor kTwoWayANOVAIn[] = {
    {1903, nullptr, 3, 0, 1908},
    {1904, nullptr, 3, 0, 1909},
    {1901, nullptr, 3, 0, 1912},
};
// Rows are grouped by quantity, while PrgTwoWayANOVARecord is grouped by source of variation.
// Three groups have four sources and two have three, because the error line has no F or p: 3 x 4 +
// 2 x 3 = 18 rows. The AB rows are marked 0 like the others, so the table does not show whether
// the kernel computed them; that is told by the record's replication field.
constexpr StatArgDescriptor kTwoWayANOVAOut[] = {
    {0, "A df", 1, 0, 2030},
    {0, "B df", 1, 0, 2031},
    {0, "AB df", 1, 0, 2032},
    {0, "Errdf", 1, 0, 2033},
    {0, "A SS", 1, 0, 2034},
    {0, "B SS", 1, 0, 2035},
    {0, "AB SS", 1, 0, 2036},
    {0, "ErrSS", 1, 0, 2037},
    {0, "A MS", 1, 0, 2038},
    {0, "B MS", 1, 0, 2039},
    {0, "AB MS", 1, 0, 2040},
    {0, "ErrMS", 1, 0, 2041},
    {0, "A F", 1, 0, 2042},
    {0, "B F", 1, 0, 2043},
    {0, "AB F", 1, 0, 2044},
    {0, "A p", 1, 0, 2045},
    {0, "B p", 1, 0, 2046},
    {0, "AB p", 1, 0, 2047},
};
// Intervals begin with the confidence level where tests have the condition. The list row has the
// same label number as in the tests, 593, but ends in 1912 and not 1894, so a row cannot be
// identified by its label alone.
constexpr StatArgDescriptor kOneSampleZIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {0, "\xED\x78", 2, 0, 1946},
    {593, nullptr, 3, 1, 1912},
    {2076, nullptr, 4, 1, 1905},
    {0, "\xEE\x0C", 2, 2, 2209},
    {0, "n", 5, 2, 1939},
};
// Interval results begin with the lower and upper bounds. The confidence level is not reported
// back, and s is again limited to list data.
constexpr StatArgDescriptor kOneSampleZIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "\xEE\x0C", 1, 0, 2209},
    {0, "s" "\xED\xE6", 1, 1, 1941},
    {0, "n", 1, 0, 1939},
};
constexpr StatArgDescriptor kTwoSampleZIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {0, "\xED\x78" "\xEC\xF1", 2, 0, 1929},
    {0, "\xED\x78" "\xEC\xF2", 2, 0, 1930},
    {2070, nullptr, 3, 1, 1910},
    {2071, nullptr, 3, 1, 1911},
    {2072, nullptr, 4, 1, 1906},
    {2073, nullptr, 4, 1, 1907},
    {0, "\xEE\x0C" "\xEC\xF1", 2, 2, 1916},
    {0, "n" "\xEC\xF1", 5, 2, 1943},
    {0, "\xEE\x0C" "\xEC\xF2", 2, 2, 1917},
    {0, "n" "\xEC\xF2", 5, 2, 1944},
};
// The s rows end in 1947 and 1950, where the two-sample tests use 1949 and 1952. The interval
// tables keep their own numbers for the sample deviations, so rows should not be copied over from
// a test.
constexpr StatArgDescriptor kTwoSampleZIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "\xEE\x0C" "\xEC\xF1", 1, 0, 1916},
    {0, "\xEE\x0C" "\xEC\xF2", 1, 0, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF1", 1, 1, 1947},
    {0, "s" "\xED\xE6" "\xEC\xF2", 1, 1, 1950},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
constexpr StatArgDescriptor kOnePropZIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {0, "x", 5, 0, 1893},
    {0, "n", 5, 0, 1939},
};
constexpr StatArgDescriptor kOnePropZIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "\xEE\x0E", 1, 0, 2050},
    {0, "n", 1, 0, 1939},
};
constexpr StatArgDescriptor kTwoPropZIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {0, "x" "\xEC\xF1", 2, 0, 1896},
    {0, "n" "\xEC\xF1", 5, 0, 1943},
    {0, "x" "\xEC\xF2", 2, 0, 1897},
    {0, "n" "\xEC\xF2", 5, 0, 1944},
};
// There is no combined estimate as in the two-proportion test, since PrgTwoPropZIntRecord has only
// pHat1 and pHat2.
constexpr StatArgDescriptor kTwoPropZIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "\xEE\x0E" "\xEC\xF1", 1, 0, 2017},
    {0, "\xEE\x0E" "\xEC\xF2", 1, 0, 2018},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
// The s row ends in 1940 both here and in the result table below, while the one-sample z interval
// ends it in 1941.
constexpr StatArgDescriptor kOneSampleTIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {593, nullptr, 3, 1, 1912},
    {2076, nullptr, 4, 1, 1905},
    {0, "\xEE\x0C", 2, 2, 2209},
    {0, "s" "\xED\xE6", 2, 2, 1940},
    {0, "n", 5, 2, 1939},
};
constexpr StatArgDescriptor kOneSampleTIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "\xEE\x0C", 1, 0, 2209},
    {0, "s" "\xED\xE6", 1, 0, 1940},
    {0, "n", 1, 0, 1939},
};
constexpr StatArgDescriptor kTwoSampleTIntIn[] = {
    {1891, nullptr, 2, 0, 1892},
    {2070, nullptr, 3, 1, 1910},
    {2071, nullptr, 3, 1, 1911},
    {2072, nullptr, 4, 1, 1906},
    {2073, nullptr, 4, 1, 1907},
    {0, "\xEE\x0C" "\xEC\xF1", 2, 2, 1916},
    {0, "s" "\xED\xE6" "\xEC\xF1", 2, 2, 1947},
    {0, "n" "\xEC\xF1", 5, 2, 1943},
    {0, "\xEE\x0C" "\xEC\xF2", 2, 2, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF2", 2, 2, 1950},
    {0, "n" "\xEC\xF2", 5, 2, 1944},
    {1923, nullptr, 7, 0, 1921},
};
// Compared with the z interval this adds df after the bounds and the pooled deviation, marked 3,
// before the sample sizes; that makes 10 rows against 8.
constexpr StatArgDescriptor kTwoSampleTIntOut[] = {
    {747, nullptr, 1, 0, 2048},
    {748, nullptr, 1, 0, 2049},
    {0, "df", 1, 0, 2210},
    {0, "\xEE\x0C" "\xEC\xF1", 1, 0, 1916},
    {0, "\xEE\x0C" "\xEC\xF2", 1, 0, 1917},
    {0, "s" "\xED\xE6" "\xEC\xF1", 1, 0, 1947},
    {0, "s" "\xED\xE6" "\xEC\xF2", 1, 0, 1950},
    {0, "sp", 1, 3, 2020},
    {0, "n" "\xEC\xF1", 1, 0, 1943},
    {0, "n" "\xEC\xF2", 1, 0, 1944},
};
constexpr StatArgDescriptor kNormPDIn[] = {
    {0, "x", 2, 0, 1895},
    {0, "\xED\x78", 2, 0, 1946},
    {0, "\xED\x72", 2, 0, 1914},
};
// Rows marked 6 report an argument back: their label and last value are those of an argument row.
// Only prob is computed here. The distribution tables below use the same mark, so renaming an
// argument means changing both arrays.
constexpr StatArgDescriptor kNormPDOut[] = {
    {0, "prob", 1, 0, 2051},
    {0, "x", 1, 6, 1895},
    {0, "\xED\x78", 1, 6, 1946},
    {0, "\xED\x72", 1, 6, 1914},
};
constexpr StatArgDescriptor kNormCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "\xED\x78", 2, 0, 1946},
    {0, "\xED\x72", 2, 0, 1914},
};
// After prob come the two standardised bounds, zLower and zUpper of the kernel. They are new
// results and so marked 0; the raw bounds are not reported back, only the sigma and mu arguments
// are.
constexpr StatArgDescriptor kNormCDOut[] = {
    {0, "prob", 1, 0, 2211},
    {2077, nullptr, 1, 0, 2052},
    {2078, nullptr, 1, 0, 2053},
    {0, "\xED\x78", 1, 6, 1946},
    {0, "\xED\x72", 1, 6, 1914},
};
constexpr StatArgDescriptor kInvNormCDIn[] = {
    {1953, nullptr, 9, 0, 1934},
    {0, "prob", 2, 0, 1933},
    {0, "\xED\x78", 2, 0, 1946},
    {0, "\xED\x72", 2, 0, 1914},
};
// The second bound is marked 3 because it exists only for the central tail; a left or right tail
// gives a single x. The tail argument itself has no row here.
constexpr StatArgDescriptor kInvNormCDOut[] = {
    {0, "x" "\xEC\xF1" "InvN", 1, 0, 2055},
    {0, "x" "\xEC\xF2" "InvN", 1, 3, 2054},
    {0, "prob", 1, 6, 1933},
    {0, "\xED\x78", 1, 6, 1946},
    {0, "\xED\x72", 1, 6, 1914},
};
constexpr StatArgDescriptor kTPDIn[] = {
    {0, "x", 2, 0, 1895},
    {0, "df", 2, 0, 2210},
};
constexpr StatArgDescriptor kTPDOut[] = {
    {0, "prob", 1, 0, 2056},
    {0, "x", 1, 6, 1895},
    {0, "df", 1, 6, 2210},
};
constexpr StatArgDescriptor kTCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "df", 2, 0, 2210},
};
// The bounds have result labels of their own, 2079 and 2080, and the mark 0, although they end in
// 1913 and 1955 like the arguments. They are the tLower and tUpper values that the kernel hands
// back.
constexpr StatArgDescriptor kTCDOut[] = {
    {0, "prob", 1, 0, 2057},
    {2079, nullptr, 1, 0, 1913},
    {2080, nullptr, 1, 0, 1955},
    {0, "df", 1, 6, 2210},
};
constexpr StatArgDescriptor kChiPDIn[] = {
    {0, "x", 2, 0, 1895},
    {0, "df", 2, 0, 1898},
};
constexpr StatArgDescriptor kChiPDOut[] = {
    {0, "prob", 1, 0, 2058},
    {0, "x", 1, 6, 1895},
    {0, "df", 1, 6, 1898},
};
constexpr StatArgDescriptor kChiCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "df", 2, 0, 1898},
};
// The kernel returns just the probability, with no converted bounds, so lower and upper are plain
// repeats of the arguments, marked 6. The F and the discrete cumulative tables follow this
// pattern.
constexpr StatArgDescriptor kChiCDOut[] = {
    {0, "prob", 1, 0, 2059},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {0, "df", 1, 6, 1898},
};
constexpr StatArgDescriptor kFPDIn[] = {
    {0, "x", 2, 0, 1895},
    {0, "n:df", 2, 0, 1900},
    {0, "d:df", 2, 0, 1899},
};
constexpr StatArgDescriptor kFPDOut[] = {
    {0, "prob", 1, 0, 2060},
    {0, "x", 1, 6, 1895},
    {0, "n:df", 1, 6, 1900},
    {0, "d:df", 1, 6, 1899},
};
constexpr StatArgDescriptor kFCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "n:df", 2, 0, 1900},
    {0, "d:df", 2, 0, 1899},
};
constexpr StatArgDescriptor kFCDOut[] = {
    {0, "prob", 1, 0, 2061},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {0, "n:df", 1, 6, 1900},
    {0, "d:df", 1, 6, 1899},
};
constexpr StatArgDescriptor kBinomialPDIn[] = {
    {0, "x", 2, 0, 1945},
    {2082, nullptr, 2, 0, 1920},
    {0, "pos", 2, 0, 1932},
};
constexpr StatArgDescriptor kBinomialPDOut[] = {
    {0, "prob", 1, 0, 2062},
    {0, "x", 1, 6, 1945},
    {2082, nullptr, 1, 6, 1920},
    {0, "pos", 1, 6, 1932},
};
// Both bounds have a row, in the order lower then upper; the upper one is what StaBinomialCD takes
// as its x.
constexpr StatArgDescriptor kBinomialCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {2082, nullptr, 2, 0, 1920},
    {0, "pos", 2, 0, 1932},
};
constexpr StatArgDescriptor kBinomialCDOut[] = {
    {0, "prob", 1, 0, 2063},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {2082, nullptr, 1, 6, 1920},
    {0, "pos", 1, 6, 1932},
};
constexpr StatArgDescriptor kPoissonPDIn[] = {
    {0, "x", 2, 0, 1945},
    {0, "\xED\x71", 2, 0, 1915},
};
constexpr StatArgDescriptor kPoissonPDOut[] = {
    {0, "prob", 1, 0, 2064},
    {0, "x", 1, 6, 1945},
    {0, "\xED\x71", 1, 6, 1915},
};
constexpr StatArgDescriptor kPoissonCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "\xED\x71", 2, 0, 1915},
};
constexpr StatArgDescriptor kPoissonCDOut[] = {
    {0, "prob", 1, 0, 2065},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {0, "\xED\x71", 1, 6, 1915},
};
constexpr StatArgDescriptor kGeoPDIn[] = {
    {0, "x", 2, 0, 1945},
    {0, "pos", 2, 0, 1932},
};
constexpr StatArgDescriptor kGeoPDOut[] = {
    {0, "prob", 1, 0, 2066},
    {0, "x", 1, 6, 1945},
    {0, "pos", 1, 6, 1932},
};
constexpr StatArgDescriptor kGeoCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "pos", 2, 0, 1932},
};
constexpr StatArgDescriptor kGeoCDOut[] = {
    {0, "prob", 1, 0, 2067},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {0, "pos", 1, 6, 1932},
};
constexpr StatArgDescriptor kInvChiCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "df", 2, 0, 1898},
};
// The continuous inverses report xInv and then their arguments, so the row count is the argument
// count plus one: 2 + 1 = 3 here, 3 + 1 = 4 for the F distribution.
constexpr StatArgDescriptor kInvChiCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {0, "df", 1, 6, 1898},
};
constexpr StatArgDescriptor kInvTCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "df", 2, 0, 2210},
};
constexpr StatArgDescriptor kInvTCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {0, "df", 1, 6, 2210},
};
constexpr StatArgDescriptor kInvFCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "n:df", 2, 0, 1900},
    {0, "d:df", 2, 0, 1899},
};
constexpr StatArgDescriptor kInvFCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {0, "n:df", 1, 6, 1900},
    {0, "d:df", 1, 6, 1899},
};
constexpr StatArgDescriptor kInvBinomialCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {2082, nullptr, 2, 0, 1920},
    {0, "pos", 2, 0, 1932},
};
// The discrete inverses add three rows to the usual ones: a divider, a heading and a second value,
// *xInv, marked 5. A discrete cumulative probability moves in steps, so a requested prob need not
// be met exactly. The count is arguments + 1 + 3, here 3 + 1 + 3 = 7; the Poisson and geometric
// tables have 6 and the hypergeometric one 8.
constexpr StatArgDescriptor kInvBinomialCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {2082, nullptr, 1, 6, 1920},
    {0, "pos", 1, 6, 1932},
    {0, "----------", 7, 0, 1895},
    {0, "prob-", 6, 0, 1895},
    {0, "*xInv", 1, 5, 1895},
};
constexpr StatArgDescriptor kInvPoissonCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "\xED\x71", 2, 0, 1915},
};
constexpr StatArgDescriptor kInvPoissonCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {0, "\xED\x71", 1, 6, 1915},
    {0, "----------", 7, 0, 1895},
    {0, "prob-", 6, 0, 1895},
    {0, "*xInv", 1, 5, 1895},
};
constexpr StatArgDescriptor kInvGeoCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "pos", 2, 0, 1932},
};
constexpr StatArgDescriptor kInvGeoCDOut[] = {
    {0, "xInv", 1, 0, 1895},
    {0, "prob", 1, 6, 1933},
    {0, "pos", 1, 6, 1932},
    {0, "----------", 7, 0, 1895},
    {0, "prob-", 6, 0, 1895},
    {0, "*xInv", 1, 5, 1895},
};
constexpr StatArgDescriptor khypergeoPDIn[] = {
    {0, "x", 2, 0, 2221},
    {0, "n", 2, 0, 2222},
    {0, "M", 2, 0, 2223},
    {0, "N", 2, 0, 2224},
};
// The prob row ends in 2066, the number the geometric table uses too, and the cumulative table
// below shares 2067 in the same way. A last value is thus not unique to one command.
constexpr StatArgDescriptor khypergeoPDOut[] = {
    {0, "prob", 1, 0, 2066},
    {0, "x", 1, 6, 2221},
    {0, "n", 1, 6, 2222},
    {0, "M", 1, 6, 2223},
    {0, "N", 1, 6, 2224},
};
constexpr StatArgDescriptor khypergeoCDIn[] = {
    {747, nullptr, 2, 0, 1913},
    {748, nullptr, 2, 0, 1955},
    {0, "n", 2, 0, 2222},
    {0, "M", 2, 0, 2223},
    {0, "N", 2, 0, 2224},
};
constexpr StatArgDescriptor khypergeoCDOut[] = {
    {0, "prob", 1, 0, 2067},
    {747, nullptr, 1, 6, 1913},
    {748, nullptr, 1, 6, 1955},
    {0, "n", 1, 6, 2222},
    {0, "M", 1, 6, 2223},
    {0, "N", 1, 6, 2224},
};
constexpr StatArgDescriptor kinvHypergeoCDIn[] = {
    {0, "prob", 2, 0, 1933},
    {0, "n", 2, 0, 2222},
    {0, "M", 2, 0, 2223},
    {0, "N", 2, 0, 2224},
};
// Both xInv rows end in 2221, the number of x in the hypergeometric tables, whereas the other
// inverses use 1895. The divider and heading rows keep 1895.
constexpr StatArgDescriptor kinvHypergeoCDOut[] = {
    {0, "xInv", 1, 0, 2221},
    {0, "prob", 1, 6, 1933},
    {0, "n", 1, 6, 2222},
    {0, "M", 1, 6, 2223},
    {0, "N", 1, 6, 2224},
    {0, "----------", 7, 0, 1895},
    {0, "prob-", 6, 0, 1895},
    {0, "*xInv", 1, 5, 2221},
};
// Observed and expected appear twice, under mark 1 and under mark 2, with the same label and last
// value each time. The five rows therefore stand for only three inputs of the record: observed,
// expected and df.
constexpr StatArgDescriptor kChiGOFTestIn[] = {
    {2068, nullptr, 3, 1, 1910},
    {2069, nullptr, 3, 1, 1911},
    {2068, nullptr, 1, 2, 1910},
    {2069, nullptr, 1, 2, 1911},
    {0, "df", 1, 0, 2210},
};
// Contrib has 5 in both middle values because it is a whole list, the record's contributions, and
// not a single number.
constexpr StatArgDescriptor kChiGOFTestOut[] = {
    {0, "\xED\x7C" "\xED\xF2", 1, 0, 2027},
    {0, "prob", 1, 0, 2015},
    {0, "df", 1, 0, 2210},
    {0, "Contrib", 5, 5, 2242},
};

// An entry starts with the argument count and array, then the result count and array; a count
// above the array's length would lead a reader past its end. The pair 4, 1 stands on exactly those
// commands whose kernels take a dataSource. The number before the name follows the position only
// up to 31 (1958 + 31 = 1989) and then jumps to 2160, so it cannot be computed. The empty entries
// 38 to 52 keep hypergeoPD at 53; removing one would renumber the commands after it.
constexpr std::array<StatCommandEntry, kStatCommandCount> kTable = {{
    {7, kOneSampleZTestIn, 6, kOneSampleZTestOut, 4, 1, PrgOneSampleZTest, 1958, "OneSampleZTest"},  // 0
    {11, kTwoSampleZTestIn, 9, kTwoSampleZTestOut, 4, 1, PrgTwoSampleZTest, 1959, "TwoSampleZTest"},  // 1
    {4, kOnePropZTestIn, 5, kOnePropZTestOut, 0, 0, PrgOnePropZTest, 1960, "OnePropZTest"},  // 2
    {5, kTwoPropZTestIn, 8, kTwoPropZTestOut, 0, 0, PrgTwoPropZTest, 1961, "TwoPropZTest"},  // 3
    {7, kOneSampleTTestIn, 6, kOneSampleTTestOut, 4, 1, PrgOneSampleTTest, 1962, "OneSampleTTest"},  // 4
    {12, kTwoSampleTTestIn, 11, kTwoSampleTTestOut, 4, 1, PrgTwoSampleTTest, 1963, "TwoSampleTTest"},  // 5
    {4, kLinRegTTestIn, 11, kLinRegTTestOut, 0, 0, PrgLinRegTTest, 1964, "LinRegTTest"},  // 6
    {1, kChiTestIn, 5, kChiTestOut, 0, 0, PrgChiTest, 1965, "ChiTest"},  // 7
    {9, kTwoSampleFTestIn, 9, kTwoSampleFTestOut, 4, 1, PrgTwoSampleFTest, 1966, "TwoSampleFTest"},  // 8
    {6, kOneWayANOVAIn, 8, kOneWayANOVAOut, 0, 0, PrgOneWayANOVA, 1967, "OneWayANOVA"},  // 9
    {3, kTwoWayANOVAIn, 18, kTwoWayANOVAOut, 0, 0, PrgTwoWayANOVA, 1968, "TwoWayANOVA"},  // 10
    {6, kOneSampleZIntIn, 5, kOneSampleZIntOut, 4, 1, PrgOneSampleZInt, 1969, "OneSampleZInt"},  // 11
    {11, kTwoSampleZIntIn, 8, kTwoSampleZIntOut, 4, 1, PrgTwoSampleZInt, 1970, "TwoSampleZInt"},  // 12
    {3, kOnePropZIntIn, 4, kOnePropZIntOut, 0, 0, PrgOnePropZInt, 1971, "OnePropZInt"},  // 13
    {5, kTwoPropZIntIn, 6, kTwoPropZIntOut, 0, 0, PrgTwoPropZInt, 1972, "TwoPropZInt"},  // 14
    {6, kOneSampleTIntIn, 5, kOneSampleTIntOut, 4, 1, PrgOneSampleTInt, 1973, "OneSampleTInt"},  // 15
    {12, kTwoSampleTIntIn, 10, kTwoSampleTIntOut, 4, 1, PrgTwoSampleTInt, 1974, "TwoSampleTInt"},  // 16
    {3, kNormPDIn, 4, kNormPDOut, 0, 0, PrgNormPD, 1975, "NormPD"},  // 17
    {4, kNormCDIn, 5, kNormCDOut, 0, 0, PrgNormCD, 1976, "NormCD"},  // 18
    {4, kInvNormCDIn, 5, kInvNormCDOut, 4, 0, PrgInvNorm, 1977, "InvNormCD"},  // 19
    {2, kTPDIn, 3, kTPDOut, 0, 0, PrgTPD, 1978, "TPD"},  // 20
    {3, kTCDIn, 4, kTCDOut, 0, 0, PrgTCD, 1979, "TCD"},  // 21
    {2, kChiPDIn, 3, kChiPDOut, 0, 0, PrgChiPD, 1980, "ChiPD"},  // 22
    {3, kChiCDIn, 4, kChiCDOut, 0, 0, PrgChiCD, 1981, "ChiCD"},  // 23
    {3, kFPDIn, 4, kFPDOut, 0, 0, PrgFPD, 1982, "FPD"},  // 24
    {4, kFCDIn, 5, kFCDOut, 0, 0, PrgFCD, 1983, "FCD"},  // 25
    {3, kBinomialPDIn, 4, kBinomialPDOut, 0, 0, PrgBinomialPD, 1984, "BinomialPD"},  // 26
    {4, kBinomialCDIn, 5, kBinomialCDOut, 0, 0, PrgBinomialCD, 1985, "BinomialCD"},  // 27
    {2, kPoissonPDIn, 3, kPoissonPDOut, 0, 0, PrgPoissonPD, 1986, "PoissonPD"},  // 28
    {3, kPoissonCDIn, 4, kPoissonCDOut, 0, 0, PrgPoissonCD, 1987, "PoissonCD"},  // 29
    {2, kGeoPDIn, 3, kGeoPDOut, 0, 0, PrgGeoPD, 1988, "GeoPD"},  // 30
    {3, kGeoCDIn, 4, kGeoCDOut, 0, 0, PrgGeoCD, 1989, "GeoCD"},  // 31
    {2, kInvChiCDIn, 3, kInvChiCDOut, 0, 0, PrgInvChiCD, 2160, "InvChiCD"},  // 32
    {2, kInvTCDIn, 3, kInvTCDOut, 0, 0, PrgInvTCD, 2161, "InvTCD"},  // 33
    {3, kInvFCDIn, 4, kInvFCDOut, 0, 0, PrgInvFCD, 2162, "InvFCD"},  // 34
    {3, kInvBinomialCDIn, 7, kInvBinomialCDOut, 0, 0, PrgInvBinomialCD, 2163, "InvBinomialCD"},  // 35
    {2, kInvPoissonCDIn, 6, kInvPoissonCDOut, 0, 0, PrgInvPoissonCD, 2164, "InvPoissonCD"},  // 36
    {2, kInvGeoCDIn, 6, kInvGeoCDOut, 0, 0, PrgInvGeoCD, 2165, "InvGeoCD"},  // 37
    {},  // 38
    {},  // 39
    {},  // 40
    {},  // 41
    {},  // 42
    {},  // 43
    {},  // 44
    {},  // 45
    {},  // 46
    {},  // 47
    {},  // 48
    {},  // 49
    {},  // 50
    {},  // 51
    {},  // 52
    {4, khypergeoPDIn, 5, khypergeoPDOut, 0, 0, PrgHypergeoPD, 2218, "hypergeoPD"},  // 53
    {5, khypergeoCDIn, 6, khypergeoCDOut, 0, 0, PrgHypergeoCD, 2219, "hypergeoCD"},  // 54
    {4, kinvHypergeoCDIn, 8, kinvHypergeoCDOut, 0, 0, PrgInvHypergeoCD, 2220, "invHypergeoCD"},  // 55
    {5, kChiGOFTestIn, 4, kChiGOFTestOut, 0, 0, PrgChiGOFTest, 2241, "ChiGOFTest"},  // 56
}};

}  // namespace

// Returns a reference to static data, valid for the whole run and free to keep. Indexing with []
// is not range-checked, and positions 38 to 52 give default entries without a command, so a caller
// must test both before using the handler or the arrays.
const std::array<StatCommandEntry, kStatCommandCount>& PrgStatCommandTable() { return kTable; }
