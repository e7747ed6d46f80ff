namespace dizoda { int engineLinked() { return 1; } }
