// search.cgi: one HTTP request per process.

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
