// The FaxProps shared library: the plug-in's code (linked whole) with
// faxprops.map deciding what it exports.
