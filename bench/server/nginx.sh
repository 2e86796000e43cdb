# nginx as the peer of the server benchmarks, as the current user with everything under its
# own prefix. Sourced; nginx_config PREFIX ROOT PORT PROCESSES writes PREFIX/nginx.conf, which
# serves the files of ROOT on 127.0.0.1:PORT with keep-alive for 100,000 requests (as
# quorin-server) and its access log on. PROCESSES is "auto" or empty (a master and a worker
# per processor), a number of workers, or "one" (a single process, for callgrind). Start it with
#   nginx -p PREFIX -c PREFIX/nginx.conf -e PREFIX/logs/error.log
nginx_config() {
  local prefix=$1 root=$2 port=$3 processes=$4 user="" workers="worker_processes auto;"
  # Its workers stay the current user (as root they would drop to "nobody", who cannot read
  # the temporary folder).
  [[ $(id -u) -eq 0 ]] && user="user $(id -un) $(id -gn);"
  [[ $processes == one ]] && workers="master_process off; worker_processes 1;"
  [[ $processes =~ ^[0-9]+$ ]] && workers="worker_processes $processes;"
  mkdir -p "$prefix/logs"
  cat >"$prefix/nginx.conf" <<CONF
$user
$workers
daemon off;
pid $prefix/nginx.pid;
error_log $prefix/logs/error.log;
events { worker_connections 1024; }
http {
  types { application/json json; }
  default_type application/octet-stream;
  access_log $prefix/logs/access.log;
  client_body_temp_path $prefix/body;
  proxy_temp_path $prefix/proxy;
  fastcgi_temp_path $prefix/fastcgi;
  uwsgi_temp_path $prefix/uwsgi;
  scgi_temp_path $prefix/scgi;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port;
    root $root;
  }
}
CONF
}
