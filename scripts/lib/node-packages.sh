# install_node_packages FOLDER...: each folder's npm packages as its
# package-lock.json pins them, installed again only when that file changed (a
# copy of it beside the installed packages says what they are), so that a set
# up machine reaches for no registry.
install_node_packages() {
  local folder
  for folder in "$@"; do
    cmp -s "$folder/package-lock.json" "$folder/node_modules/.installed-lock.json" && continue
    npm ci --prefix "$folder" --no-audit --no-fund >/dev/null
    cp "$folder/package-lock.json" "$folder/node_modules/.installed-lock.json"
  done
}
